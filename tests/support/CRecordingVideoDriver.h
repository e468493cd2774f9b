// A video driver for tests: forwards every call to a real driver (normally
// the engine's null driver) and records the calls a scene node makes to draw.
#ifndef BEAM_TEST_C_RECORDING_VIDEO_DRIVER_H_INCLUDED
#define BEAM_TEST_C_RECORDING_VIDEO_DRIVER_H_INCLUDED

#include <irrlicht.h>

#include <vector>

namespace irr
{
namespace scene
{
//! The engine's own scene manager factory. libIrrlicht exports it but no public
//! header declares it; it lets a real scene manager sit on top of a driver of
//! our own (the device's scene manager always uses the device's driver).
ISceneManager* createSceneManager(video::IVideoDriver* driver, io::IFileSystem* fs,
    gui::ICursorControl* cursorcontrol, gui::IGUIEnvironment* guiEnvironment);
} // end namespace scene

namespace video
{

//! One recorded driver call.
struct SRecordedCall
{
	enum EKind
	{
		//! setTransform(ETS_WORLD, Transform)
		WORLD_TRANSFORM,
		//! setMaterial(Material)
		MATERIAL,
		//! draw3DBox(Box, Colour)
		BOX,
		//! drawVertexPrimitiveList (drawIndexedTriangleList goes through it)
		PRIMITIVES
	};

	EKind Kind = WORLD_TRANSFORM;
	core::matrix4 Transform;
	SMaterial Material;
	core::aabbox3df Box;
	SColor Colour;
	//! Positions of the vertices, when they are standard vertices.
	std::vector<core::vector3df> Positions;
	//! The index list, when it holds 16-bit indices of triangles.
	std::vector<u16> Indices;
	u32 VertexCount = 0;
	u32 PrimitiveCount = 0;
	E_VERTEX_TYPE VertexType = EVT_STANDARD;
	scene::E_PRIMITIVE_TYPE PrimitiveType = scene::EPT_TRIANGLES;
	E_INDEX_TYPE IndexType = EIT_16BIT;
};

//! Forwards everything to an inner driver and records the drawing calls.
class CRecordingVideoDriver : public IVideoDriver
{
public:
	//! Grabs inner, which must not be null; drops it on destruction.
	explicit CRecordingVideoDriver(IVideoDriver* inner);
	~CRecordingVideoDriver() override;

	//! Recorded calls in the order they were made.
	const std::vector<SRecordedCall>& getCalls() const { return Calls; }
	//! Number of calls of any operation of the interface since the last clear.
	u32 getCallCount() const { return CallCount; }
	//! Forgets what was recorded.
	void clear();

	bool beginScene(bool backBuffer, bool zBuffer, SColor color, const SExposedVideoData& videoData,
	    core::rect<s32>* sourceRect) override;
	bool endScene() override;
	bool queryFeature(E_VIDEO_DRIVER_FEATURE feature) const override;
	void disableFeature(E_VIDEO_DRIVER_FEATURE feature, bool flag) override;
	const io::IAttributes& getDriverAttributes() const override;
	bool checkDriverReset() override;
	void setTransform(E_TRANSFORMATION_STATE state, const core::matrix4& mat) override;
	const core::matrix4& getTransform(E_TRANSFORMATION_STATE state) const override;
	u32 getImageLoaderCount() const override;
	IImageLoader* getImageLoader(u32 n) override;
	u32 getImageWriterCount() const override;
	IImageWriter* getImageWriter(u32 n) override;
	void setMaterial(const SMaterial& material) override;
	ITexture* getTexture(const io::path& filename) override;
	ITexture* getTexture(io::IReadFile* file) override;
	ITexture* getTextureByIndex(u32 index) override;
	u32 getTextureCount() const override;
	void renameTexture(ITexture* texture, const io::path& newName) override;
	ITexture* addTexture(
	    const core::dimension2d<u32>& size, const io::path& name, ECOLOR_FORMAT format) override;
	ITexture* addTexture(const io::path& name, IImage* image, void* mipmapData) override;
	ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
	    const ECOLOR_FORMAT format) override;
	void removeTexture(ITexture* texture) override;
	void removeAllTextures() override;
	void removeHardwareBuffer(const scene::IMeshBuffer* mb) override;
	void removeAllHardwareBuffers() override;
	void addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh) override;
	void removeOcclusionQuery(scene::ISceneNode* node) override;
	void removeAllOcclusionQueries() override;
	void runOcclusionQuery(scene::ISceneNode* node, bool visible) override;
	void runAllOcclusionQueries(bool visible) override;
	void updateOcclusionQuery(scene::ISceneNode* node, bool block) override;
	void updateAllOcclusionQueries(bool block) override;
	u32 getOcclusionQueryResult(scene::ISceneNode* node) const override;
	void makeColorKeyTexture(ITexture* texture, SColor color, bool zeroTexels) const override;
	void makeColorKeyTexture(
	    ITexture* texture, core::position2d<s32> colorKeyPixelPos, bool zeroTexels) const override;
	void makeNormalMapTexture(ITexture* texture, f32 amplitude) const override;
	bool setRenderTarget(
	    ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) override;
	bool setRenderTarget(
	    E_RENDER_TARGET target, bool clearTarget, bool clearZBuffer, SColor color) override;
	bool setRenderTarget(const core::array<IRenderTarget>& texture, bool clearBackBuffer,
	    bool clearZBuffer, SColor color) override;
	void setViewPort(const core::rect<s32>& area) override;
	const core::rect<s32>& getViewPort() const override;
	void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indexList,
	    u32 primCount, E_VERTEX_TYPE vType, scene::E_PRIMITIVE_TYPE pType,
	    E_INDEX_TYPE iType) override;
	void draw2DVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indexList,
	    u32 primCount, E_VERTEX_TYPE vType, scene::E_PRIMITIVE_TYPE pType,
	    E_INDEX_TYPE iType) override;
	void draw3DLine(
	    const core::vector3df& start, const core::vector3df& end, SColor color) override;
	void draw3DTriangle(const core::triangle3df& triangle, SColor color) override;
	void draw3DBox(const core::aabbox3d<f32>& box, SColor color) override;
	void draw2DImage(const ITexture* texture, const core::position2d<s32>& destPos) override;
	void draw2DImage(const ITexture* texture, const core::position2d<s32>& destPos,
	    const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect, SColor color,
	    bool useAlphaChannelOfTexture) override;
	void draw2DImageBatch(const ITexture* texture, const core::position2d<s32>& pos,
	    const core::array<core::rect<s32>>& sourceRects, const core::array<s32>& indices,
	    s32 kerningWidth, const core::rect<s32>* clipRect, SColor color,
	    bool useAlphaChannelOfTexture) override;
	void draw2DImageBatch(const ITexture* texture,
	    const core::array<core::position2d<s32>>& positions,
	    const core::array<core::rect<s32>>& sourceRects, const core::rect<s32>* clipRect,
	    SColor color, bool useAlphaChannelOfTexture) override;
	void draw2DImage(const ITexture* texture, const core::rect<s32>& destRect,
	    const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect,
	    const SColor* const colors, bool useAlphaChannelOfTexture) override;
	void draw2DRectangle(
	    SColor color, const core::rect<s32>& pos, const core::rect<s32>* clip) override;
	void draw2DRectangle(const core::rect<s32>& pos, SColor colorLeftUp, SColor colorRightUp,
	    SColor colorLeftDown, SColor colorRightDown, const core::rect<s32>* clip) override;
	void draw2DRectangleOutline(const core::recti& pos, SColor color) override;
	void draw2DLine(const core::position2d<s32>& start, const core::position2d<s32>& end,
	    SColor color) override;
	void drawPixel(u32 x, u32 y, const SColor& color) override;
	void draw2DPolygon(
	    core::position2d<s32> center, f32 radius, SColor color, s32 vertexCount) override;
	void drawStencilShadowVolume(
	    const core::array<core::vector3df>& triangles, bool zfail, u32 debugDataVisible) override;
	void drawStencilShadow(bool clearStencilBuffer, SColor leftUpEdge, SColor rightUpEdge,
	    SColor leftDownEdge, SColor rightDownEdge) override;
	void drawMeshBuffer(const scene::IMeshBuffer* mb) override;
	void drawMeshBufferNormals(const scene::IMeshBuffer* mb, f32 length, SColor color) override;
	void setFog(SColor color, E_FOG_TYPE fogType, f32 start, f32 end, f32 density, bool pixelFog,
	    bool rangeFog) override;
	void getFog(SColor& color, E_FOG_TYPE& fogType, f32& start, f32& end, f32& density,
	    bool& pixelFog, bool& rangeFog) override;
	ECOLOR_FORMAT getColorFormat() const override;
	const core::dimension2d<u32>& getScreenSize() const override;
	const core::dimension2d<u32>& getCurrentRenderTargetSize() const override;
	s32 getFPS() const override;
	u32 getPrimitiveCountDrawn(u32 mode) const override;
	void deleteAllDynamicLights() override;
	s32 addDynamicLight(const SLight& light) override;
	u32 getMaximalDynamicLightAmount() const override;
	u32 getDynamicLightCount() const override;
	const SLight& getDynamicLight(u32 idx) const override;
	void turnLightOn(s32 lightIndex, bool turnOn) override;
	const wchar_t* getName() const override;
	void addExternalImageLoader(IImageLoader* loader) override;
	void addExternalImageWriter(IImageWriter* writer) override;
	u32 getMaximalPrimitiveCount() const override;
	void setTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag, bool enabled) override;
	bool getTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag) const override;
	IImage* createImageFromFile(const io::path& filename) override;
	IImage* createImageFromFile(io::IReadFile* file) override;
	bool writeImageToFile(IImage* image, const io::path& filename, u32 param) override;
	bool writeImageToFile(IImage* image, io::IWriteFile* file, u32 param) override;
	IImage* createImageFromData(ECOLOR_FORMAT format, const core::dimension2d<u32>& size,
	    void* data, bool ownForeignMemory, bool deleteMemory) override;
	IImage* createImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size) override;
	IImage* createImage(ECOLOR_FORMAT format, IImage* imageToCopy) override;
	IImage* createImage(IImage* imageToCopy, const core::position2d<s32>& pos,
	    const core::dimension2d<u32>& size) override;
	IImage* createImage(ITexture* texture, const core::position2d<s32>& pos,
	    const core::dimension2d<u32>& size) override;
	void OnResize(const core::dimension2d<u32>& size) override;
	s32 addMaterialRenderer(IMaterialRenderer* renderer, const c8* name) override;
	IMaterialRenderer* getMaterialRenderer(u32 idx) override;
	u32 getMaterialRendererCount() const override;
	const c8* getMaterialRendererName(u32 idx) const override;
	void setMaterialRendererName(s32 idx, const c8* name) override;
	io::IAttributes* createAttributesFromMaterial(
	    const SMaterial& material, io::SAttributeReadWriteOptions* options) override;
	void fillMaterialStructureFromAttributes(
	    SMaterial& outMaterial, io::IAttributes* attributes) override;
	const SExposedVideoData& getExposedVideoData() override;
	E_DRIVER_TYPE getDriverType() const override;
	IGPUProgrammingServices* getGPUProgrammingServices() override;
	scene::IMeshManipulator* getMeshManipulator() override;
	void clearZBuffer() override;
	IImage* createScreenShot(ECOLOR_FORMAT format, E_RENDER_TARGET target) override;
	ITexture* findTexture(const io::path& filename) override;
	bool setClipPlane(u32 index, const core::plane3df& plane, bool enable) override;
	void enableClipPlane(u32 index, bool enable) override;
	void setMinHardwareBufferVertexCount(u32 count) override;
	SOverrideMaterial& getOverrideMaterial() override;
	SMaterial& getMaterial2D() override;
	void enableMaterial2D(bool enable) override;
	core::stringc getVendorInfo() override;
	void setAmbientLight(const SColorf& color) override;
	void setAllowZWriteOnTransparent(bool flag) override;
	core::dimension2du getMaxTextureSize() const override;
	void convertColor(
	    const void* sP, ECOLOR_FORMAT sF, s32 sN, void* dP, ECOLOR_FORMAT dF) const override;

private:
	void count() const { ++CallCount; }

	IVideoDriver* Inner;
	std::vector<SRecordedCall> Calls;
	mutable u32 CallCount = 0;
};

} // end namespace video
} // end namespace irr

#endif
