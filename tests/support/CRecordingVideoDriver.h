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
	// Tells which of the fields below were filled in; the others keep their defaults.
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
	// A copy of the settings, but its textures are plain pointers that the copy does not grab:
	// follow them only while something else keeps the texture alive.
	SMaterial Material;
	// The corners as passed, so in the space of the world transform then in force: the latest
	// WORLD_TRANSFORM entry before this one, if one was made since the last clear.
	core::aabbox3df Box;
	SColor Colour;
	//! Positions of the vertices, when they are standard vertices.
	std::vector<core::vector3df> Positions;
	//! The index list, when it holds 16-bit indices of triangles.
	std::vector<u16> Indices;
	// Set for every vertex type, so it can be above zero while Positions is empty.
	u32 VertexCount = 0;
	// Counts primitives, not indices: a 16-bit list of 2 triangles has 2 here and 6 elements in
	// Indices.
	u32 PrimitiveCount = 0;
	E_VERTEX_TYPE VertexType = EVT_STANDARD;
	scene::E_PRIMITIVE_TYPE PrimitiveType = scene::EPT_TRIANGLES;
	// Indices is filled only for EIT_16BIT together with EPT_TRIANGLES; 32-bit indices, strips and
	// fans leave it empty.
	E_INDEX_TYPE IndexType = EIT_16BIT;
};

//! Forwards everything to an inner driver and records the drawing calls.
class CRecordingVideoDriver : public IVideoDriver
{
public:
	//! Grabs inner, which must not be null; drops it on destruction.
	explicit CRecordingVideoDriver(IVideoDriver* inner);
	// Gives back the reference the constructor took, so the inner driver lives on if others still
	// hold it.
	~CRecordingVideoDriver() override;

	//! Recorded calls in the order they were made.
	const std::vector<SRecordedCall>& getCalls() const { return Calls; }
	//! Number of calls of any operation of the interface since the last clear.
	u32 getCallCount() const { return CallCount; }
	//! Forgets what was recorded.
	void clear();

	// The calls that are recorded, then passed on.
	void setTransform(E_TRANSFORMATION_STATE state, const core::matrix4& mat) override;
	// Each call adds an entry, even when the material equals the one before, so repeated settings
	// show up as repeated entries.
	void setMaterial(const SMaterial& material) override;
	// Records before it forwards, so the entry exists even where the inner driver draws nothing,
	// as the null driver does.
	void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indexList,
	    u32 primCount, E_VERTEX_TYPE vType, scene::E_PRIMITIVE_TYPE pType,
	    E_INDEX_TYPE iType) override;
	void draw3DBox(const core::aabbox3d<f32>& box, SColor color) override;

	// Everything else is counted and passed on as it is.
	bool beginScene(bool backBuffer, bool zBuffer, SColor color, const SExposedVideoData& videoData,
	    core::rect<s32>* sourceRect) override
	{
		// A new frame does not clear the record: the entries of several frames follow one another
		// until clear() is called.
		return pass()->beginScene(backBuffer, zBuffer, color, videoData, sourceRect);
	}
	bool endScene() override { return pass()->endScene(); }
	// The answer is the inner driver's, so over the null driver a node sees the null driver's
	// features and may choose its path by them.
	bool queryFeature(E_VIDEO_DRIVER_FEATURE feature) const override
	{
		return pass()->queryFeature(feature);
	}
	void disableFeature(E_VIDEO_DRIVER_FEATURE feature, bool flag) override
	{
		pass()->disableFeature(feature, flag);
	}
	const io::IAttributes& getDriverAttributes() const override
	{
		return pass()->getDriverAttributes();
	}
	bool checkDriverReset() override { return pass()->checkDriverReset(); }
	// Reads back what setTransform handed to the inner driver. The record is not consulted, so
	// clear() does not change the answer.
	const core::matrix4& getTransform(E_TRANSFORMATION_STATE state) const override
	{
		return pass()->getTransform(state);
	}
	u32 getImageLoaderCount() const override { return pass()->getImageLoaderCount(); }
	IImageLoader* getImageLoader(u32 n) override { return pass()->getImageLoader(n); }
	u32 getImageWriterCount() const override { return pass()->getImageWriterCount(); }
	IImageWriter* getImageWriter(u32 n) override { return pass()->getImageWriter(n); }
	// The inner driver does the loading and keeps the texture, so it is the same set of textures
	// whether code asks the wrapper or the inner driver.
	ITexture* getTexture(const io::path& filename) override { return pass()->getTexture(filename); }
	ITexture* getTexture(io::IReadFile* file) override { return pass()->getTexture(file); }
	ITexture* getTextureByIndex(u32 index) override { return pass()->getTextureByIndex(index); }
	u32 getTextureCount() const override { return pass()->getTextureCount(); }
	void renameTexture(ITexture* texture, const io::path& newName) override
	{
		pass()->renameTexture(texture, newName);
	}
	ITexture* addTexture(
	    const core::dimension2d<u32>& size, const io::path& name, ECOLOR_FORMAT format) override
	{
		return pass()->addTexture(size, name, format);
	}
	ITexture* addTexture(const io::path& name, IImage* image, void* mipmapData) override
	{
		return pass()->addTexture(name, image, mipmapData);
	}
	ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const io::path& name,
	    const ECOLOR_FORMAT format) override
	{
		return pass()->addRenderTargetTexture(size, name, format);
	}
	// Material entries recorded earlier may still hold this pointer; after the removal it must not
	// be followed unless the test has its own reference.
	void removeTexture(ITexture* texture) override { pass()->removeTexture(texture); }
	void removeAllTextures() override { pass()->removeAllTextures(); }
	void removeHardwareBuffer(const scene::IMeshBuffer* mb) override
	{
		pass()->removeHardwareBuffer(mb);
	}
	void removeAllHardwareBuffers() override { pass()->removeAllHardwareBuffers(); }
	void addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh) override
	{
		pass()->addOcclusionQuery(node, mesh);
	}
	void removeOcclusionQuery(scene::ISceneNode* node) override
	{
		pass()->removeOcclusionQuery(node);
	}
	void removeAllOcclusionQueries() override { pass()->removeAllOcclusionQueries(); }
	// Whatever the inner driver calls on itself to run the query does not come back through this
	// object, so a query raises CallCount by one and leaves no entry in Calls.
	void runOcclusionQuery(scene::ISceneNode* node, bool visible) override
	{
		pass()->runOcclusionQuery(node, visible);
	}
	void runAllOcclusionQueries(bool visible) override { pass()->runAllOcclusionQueries(visible); }
	void updateOcclusionQuery(scene::ISceneNode* node, bool block) override
	{
		pass()->updateOcclusionQuery(node, block);
	}
	void updateAllOcclusionQueries(bool block) override
	{
		pass()->updateAllOcclusionQueries(block);
	}
	u32 getOcclusionQueryResult(scene::ISceneNode* node) const override
	{
		return pass()->getOcclusionQueryResult(node);
	}
	void makeColorKeyTexture(ITexture* texture, SColor color, bool zeroTexels) const override
	{
		pass()->makeColorKeyTexture(texture, color, zeroTexels);
	}
	void makeColorKeyTexture(
	    ITexture* texture, core::position2d<s32> colorKeyPixelPos, bool zeroTexels) const override
	{
		pass()->makeColorKeyTexture(texture, colorKeyPixelPos, zeroTexels);
	}
	void makeNormalMapTexture(ITexture* texture, f32 amplitude) const override
	{
		pass()->makeNormalMapTexture(texture, amplitude);
	}
	// None of these overrides repeats the interface's default arguments. Defaults follow the
	// static type, so a call through an IVideoDriver pointer may leave them out, while one through
	// a CRecordingVideoDriver pointer must give them all.
	bool setRenderTarget(
	    ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) override
	{
		return pass()->setRenderTarget(texture, clearBackBuffer, clearZBuffer, color);
	}
	bool setRenderTarget(
	    E_RENDER_TARGET target, bool clearTarget, bool clearZBuffer, SColor color) override
	{
		return pass()->setRenderTarget(target, clearTarget, clearZBuffer, color);
	}
	bool setRenderTarget(const core::array<IRenderTarget>& texture, bool clearBackBuffer,
	    bool clearZBuffer, SColor color) override
	{
		return pass()->setRenderTarget(texture, clearBackBuffer, clearZBuffer, color);
	}
	// The wrapper keeps no viewport of its own: getViewPort returns the inner driver's, which
	// shows changes made through either object.
	void setViewPort(const core::rect<s32>& area) override { pass()->setViewPort(area); }
	const core::rect<s32>& getViewPort() const override { return pass()->getViewPort(); }
	// 2D primitives are only counted, so they do not appear as PRIMITIVES entries among those of a
	// 3D draw.
	void draw2DVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indexList,
	    u32 primCount, E_VERTEX_TYPE vType, scene::E_PRIMITIVE_TYPE pType,
	    E_INDEX_TYPE iType) override
	{
		pass()->draw2DVertexPrimitiveList(
		    vertices, vertexCount, indexList, primCount, vType, pType, iType);
	}
	// Lines and single triangles leave no entry: a node drawing with these alone has a call count
	// above zero and an empty record.
	void draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor color) override
	{
		pass()->draw3DLine(start, end, color);
	}
	void draw3DTriangle(const core::triangle3df& triangle, SColor color) override
	{
		pass()->draw3DTriangle(triangle, color);
	}
	void draw2DImage(const ITexture* texture, const core::position2d<s32>& destPos) override
	{
		pass()->draw2DImage(texture, destPos);
	}
	// The override keyword makes a signature that differs from the engine's fail to compile;
	// without it, a slip in one of these long parameter lists would declare a new overload.
	void draw2DImage(const ITexture* texture, const core::position2d<s32>& destPos,
	    const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect, SColor color,
	    bool useAlphaChannelOfTexture) override
	{
		pass()->draw2DImage(
		    texture, destPos, sourceRect, clipRect, color, useAlphaChannelOfTexture);
	}
	void draw2DImageBatch(const ITexture* texture, const core::position2d<s32>& pos,
	    const core::array<core::rect<s32>>& sourceRects, const core::array<s32>& indices,
	    s32 kerningWidth, const core::rect<s32>* clipRect, SColor color,
	    bool useAlphaChannelOfTexture) override
	{
		pass()->draw2DImageBatch(texture, pos, sourceRects, indices, kerningWidth, clipRect, color,
		    useAlphaChannelOfTexture);
	}
	void draw2DImageBatch(const ITexture* texture,
	    const core::array<core::position2d<s32>>& positions,
	    const core::array<core::rect<s32>>& sourceRects, const core::rect<s32>* clipRect,
	    SColor color, bool useAlphaChannelOfTexture) override
	{
		pass()->draw2DImageBatch(
		    texture, positions, sourceRects, clipRect, color, useAlphaChannelOfTexture);
	}
	void draw2DImage(const ITexture* texture, const core::rect<s32>& destRect,
	    const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect,
	    const SColor* const colors, bool useAlphaChannelOfTexture) override
	{
		pass()->draw2DImage(
		    texture, destRect, sourceRect, clipRect, colors, useAlphaChannelOfTexture);
	}
	void draw2DRectangle(
	    SColor color, const core::rect<s32>& pos, const core::rect<s32>* clip) override
	{
		pass()->draw2DRectangle(color, pos, clip);
	}
	void draw2DRectangle(const core::rect<s32>& pos, SColor colorLeftUp, SColor colorRightUp,
	    SColor colorLeftDown, SColor colorRightDown, const core::rect<s32>* clip) override
	{
		pass()->draw2DRectangle(
		    pos, colorLeftUp, colorRightUp, colorLeftDown, colorRightDown, clip);
	}
	void draw2DRectangleOutline(const core::recti& pos, SColor color) override
	{
		pass()->draw2DRectangleOutline(pos, color);
	}
	void draw2DLine(
	    const core::position2d<s32>& start, const core::position2d<s32>& end, SColor color) override
	{
		pass()->draw2DLine(start, end, color);
	}
	void drawPixel(u32 x, u32 y, const SColor& color) override { pass()->drawPixel(x, y, color); }
	void draw2DPolygon(
	    core::position2d<s32> center, f32 radius, SColor color, s32 vertexCount) override
	{
		pass()->draw2DPolygon(center, radius, color, vertexCount);
	}
	void drawStencilShadowVolume(
	    const core::array<core::vector3df>& triangles, bool zfail, u32 debugDataVisible) override
	{
		pass()->drawStencilShadowVolume(triangles, zfail, debugDataVisible);
	}
	void drawStencilShadow(bool clearStencilBuffer, SColor leftUpEdge, SColor rightUpEdge,
	    SColor leftDownEdge, SColor rightDownEdge) override
	{
		pass()->drawStencilShadow(
		    clearStencilBuffer, leftUpEdge, rightUpEdge, leftDownEdge, rightDownEdge);
	}
	// The mesh buffer goes to the inner driver whole. A primitive list drawn from it there is the
	// inner driver's call on itself and misses the record, so a node that draws only through here
	// shows no PRIMITIVES entry.
	void drawMeshBuffer(const scene::IMeshBuffer* mb) override { pass()->drawMeshBuffer(mb); }
	void drawMeshBufferNormals(const scene::IMeshBuffer* mb, f32 length, SColor color) override
	{
		pass()->drawMeshBufferNormals(mb, length, color);
	}
	void setFog(SColor color, E_FOG_TYPE fogType, f32 start, f32 end, f32 density, bool pixelFog,
	    bool rangeFog) override
	{
		pass()->setFog(color, fogType, start, end, density, pixelFog, rangeFog);
	}
	void getFog(SColor& color, E_FOG_TYPE& fogType, f32& start, f32& end, f32& density,
	    bool& pixelFog, bool& rangeFog) override
	{
		pass()->getFog(color, fogType, start, end, density, pixelFog, rangeFog);
	}
	ECOLOR_FORMAT getColorFormat() const override { return pass()->getColorFormat(); }
	const core::dimension2d<u32>& getScreenSize() const override { return pass()->getScreenSize(); }
	const core::dimension2d<u32>& getCurrentRenderTargetSize() const override
	{
		return pass()->getCurrentRenderTargetSize();
	}
	s32 getFPS() const override { return pass()->getFPS(); }
	// This is the inner driver's own statistic, separate from PrimitiveCount in the entries and
	// left alone by clear().
	u32 getPrimitiveCountDrawn(u32 mode) const override
	{
		return pass()->getPrimitiveCountDrawn(mode);
	}
	void deleteAllDynamicLights() override { pass()->deleteAllDynamicLights(); }
	// The index is the inner driver's and goes back to it unchanged in getDynamicLight and
	// turnLightOn, so nothing has to be translated.
	s32 addDynamicLight(const SLight& light) override { return pass()->addDynamicLight(light); }
	u32 getMaximalDynamicLightAmount() const override
	{
		return pass()->getMaximalDynamicLightAmount();
	}
	u32 getDynamicLightCount() const override { return pass()->getDynamicLightCount(); }
	const SLight& getDynamicLight(u32 idx) const override { return pass()->getDynamicLight(idx); }
	void turnLightOn(s32 lightIndex, bool turnOn) override
	{
		pass()->turnLightOn(lightIndex, turnOn);
	}
	const wchar_t* getName() const override { return pass()->getName(); }
	void addExternalImageLoader(IImageLoader* loader) override
	{
		pass()->addExternalImageLoader(loader);
	}
	void addExternalImageWriter(IImageWriter* writer) override
	{
		pass()->addExternalImageWriter(writer);
	}
	u32 getMaximalPrimitiveCount() const override { return pass()->getMaximalPrimitiveCount(); }
	void setTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag, bool enabled) override
	{
		pass()->setTextureCreationFlag(flag, enabled);
	}
	bool getTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag) const override
	{
		return pass()->getTextureCreationFlag(flag);
	}
	// The image is handed on as it came and the wrapper adds no reference, so the caller drops it
	// as with the engine's other create functions.
	IImage* createImageFromFile(const io::path& filename) override
	{
		return pass()->createImageFromFile(filename);
	}
	IImage* createImageFromFile(io::IReadFile* file) override
	{
		return pass()->createImageFromFile(file);
	}
	bool writeImageToFile(IImage* image, const io::path& filename, u32 param) override
	{
		return pass()->writeImageToFile(image, filename, param);
	}
	bool writeImageToFile(IImage* image, io::IWriteFile* file, u32 param) override
	{
		return pass()->writeImageToFile(image, file, param);
	}
	// Both ownership flags reach the inner driver unchanged; the wrapper itself neither reads nor
	// frees data.
	IImage* createImageFromData(ECOLOR_FORMAT format, const core::dimension2d<u32>& size,
	    void* data, bool ownForeignMemory, bool deleteMemory) override
	{
		return pass()->createImageFromData(format, size, data, ownForeignMemory, deleteMemory);
	}
	IImage* createImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size) override
	{
		return pass()->createImage(format, size);
	}
	IImage* createImage(ITexture* texture, const core::position2d<s32>& pos,
	    const core::dimension2d<u32>& size) override
	{
		return pass()->createImage(texture, pos, size);
	}
	void OnResize(const core::dimension2d<u32>& size) override { pass()->OnResize(size); }
	// On success the result is a material type of the inner driver. It also holds in a material
	// given to setMaterial here, since that ends at the same driver.
	s32 addMaterialRenderer(IMaterialRenderer* renderer, const c8* name) override
	{
		return pass()->addMaterialRenderer(renderer, name);
	}
	IMaterialRenderer* getMaterialRenderer(u32 idx) override
	{
		return pass()->getMaterialRenderer(idx);
	}
	u32 getMaterialRendererCount() const override { return pass()->getMaterialRendererCount(); }
	const c8* getMaterialRendererName(u32 idx) const override
	{
		return pass()->getMaterialRendererName(idx);
	}
	void setMaterialRendererName(s32 idx, const c8* name) override
	{
		pass()->setMaterialRendererName(idx, name);
	}
	io::IAttributes* createAttributesFromMaterial(
	    const SMaterial& material, io::SAttributeReadWriteOptions* options) override
	{
		return pass()->createAttributesFromMaterial(material, options);
	}
	void fillMaterialStructureFromAttributes(
	    SMaterial& outMaterial, io::IAttributes* attributes) override
	{
		pass()->fillMaterialStructureFromAttributes(outMaterial, attributes);
	}
	const SExposedVideoData& getExposedVideoData() override
	{
		return pass()->getExposedVideoData();
	}
	// Reports the inner driver's type, EDT_NULL over the null driver, so code that chooses a path
	// by driver type takes the same one as without the wrapper.
	E_DRIVER_TYPE getDriverType() const override { return pass()->getDriverType(); }
	// Shader calls on the returned object go straight to it; only the request for the object is
	// counted.
	IGPUProgrammingServices* getGPUProgrammingServices() override
	{
		return pass()->getGPUProgrammingServices();
	}
	scene::IMeshManipulator* getMeshManipulator() override { return pass()->getMeshManipulator(); }
	void clearZBuffer() override { pass()->clearZBuffer(); }
	IImage* createScreenShot(ECOLOR_FORMAT format, E_RENDER_TARGET target) override
	{
		return pass()->createScreenShot(format, target);
	}
	ITexture* findTexture(const io::path& filename) override
	{
		return pass()->findTexture(filename);
	}
	bool setClipPlane(u32 index, const core::plane3df& plane, bool enable) override
	{
		return pass()->setClipPlane(index, plane, enable);
	}
	void enableClipPlane(u32 index, bool enable) override
	{
		pass()->enableClipPlane(index, enable);
	}
	void setMinHardwareBufferVertexCount(u32 minimum) override
	{
		pass()->setMinHardwareBufferVertexCount(minimum);
	}
	// Gives a reference the caller may write through. Such writes reach the inner driver's state
	// directly and appear neither in the record nor in the count.
	SOverrideMaterial& getOverrideMaterial() override { return pass()->getOverrideMaterial(); }
	SMaterial& getMaterial2D() override { return pass()->getMaterial2D(); }
	void enableMaterial2D(bool enable) override { pass()->enableMaterial2D(enable); }
	core::stringc getVendorInfo() override { return pass()->getVendorInfo(); }
	void setAmbientLight(const SColorf& color) override { pass()->setAmbientLight(color); }
	void setAllowZWriteOnTransparent(bool flag) override
	{
		pass()->setAllowZWriteOnTransparent(flag);
	}
	core::dimension2du getMaxTextureSize() const override { return pass()->getMaxTextureSize(); }
	void convertColor(
	    const void* sP, ECOLOR_FORMAT sF, s32 sN, void* dP, ECOLOR_FORMAT dF) const override
	{
		pass()->convertColor(sP, sF, sN, dP, dF);
	}
	// The engine marks these two as deprecated; a complete driver still has to pass them on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
	IImage* createImage(ECOLOR_FORMAT format, IImage* imageToCopy) override
	{
		return pass()->createImage(format, imageToCopy);
	}
	IImage* createImage(IImage* imageToCopy, const core::position2d<s32>& pos,
	    const core::dimension2d<u32>& size) override
	{
		return pass()->createImage(imageToCopy, pos, size);
	}
#pragma GCC diagnostic pop

private:
	//! Counts a call and gives the driver it is passed on to.
	IVideoDriver* pass() const
	{
		// Counted before the inner driver acts, once for each forwarded call. After clear(),
		// setTransform(ETS_VIEW) followed by setMaterial gives a count of 2 but one entry. A count
		// of 0 therefore proves that a node left the driver alone, which an empty record does not.
		++CallCount;
		return Inner;
	}

	// Set and grabbed in the constructor, without a null check, and released in the destructor; no
	// method replaces it.
	IVideoDriver* Inner;
	// In call order. getCalls() hands out a reference to this vector, so clear() empties what a
	// test is looking at, and a further recorded call may move the entries: do not keep pointers
	// to them.
	std::vector<SRecordedCall> Calls;
	// Mutable because pass() is const, so that queries can be counted too. It never falls below
	// the number of entries once a call has returned, as each recording method also goes through
	// pass().
	mutable u32 CallCount = 0;
};

} // end namespace video
} // end namespace irr

#endif
