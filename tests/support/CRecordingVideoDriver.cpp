#include "CRecordingVideoDriver.h"

namespace irr
{
namespace video
{

CRecordingVideoDriver::CRecordingVideoDriver(IVideoDriver* inner) : Inner(inner)
{
	Inner->grab();
}

CRecordingVideoDriver::~CRecordingVideoDriver()
{
	Inner->drop();
}

void CRecordingVideoDriver::clear()
{
	Calls.clear();
	CallCount = 0;
}

// The calls that are recorded.

void CRecordingVideoDriver::setTransform(E_TRANSFORMATION_STATE state, const core::matrix4& mat)
{
	count();
	if (state == ETS_WORLD)
	{
		SRecordedCall call;
		call.Kind = SRecordedCall::WORLD_TRANSFORM;
		call.Transform = mat;
		Calls.push_back(call);
	}
	Inner->setTransform(state, mat);
}

void CRecordingVideoDriver::setMaterial(const SMaterial& material)
{
	count();
	SRecordedCall call;
	call.Kind = SRecordedCall::MATERIAL;
	call.Material = material;
	Calls.push_back(call);
	Inner->setMaterial(material);
}

void CRecordingVideoDriver::draw3DBox(const core::aabbox3d<f32>& box, SColor color)
{
	count();
	SRecordedCall call;
	call.Kind = SRecordedCall::BOX;
	call.Box = box;
	call.Colour = color;
	Calls.push_back(call);
	Inner->draw3DBox(box, color);
}

void CRecordingVideoDriver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount,
    const void* indexList, u32 primCount, E_VERTEX_TYPE vType, scene::E_PRIMITIVE_TYPE pType,
    E_INDEX_TYPE iType)
{
	count();
	SRecordedCall call;
	call.Kind = SRecordedCall::PRIMITIVES;
	call.VertexCount = vertexCount;
	call.PrimitiveCount = primCount;
	call.VertexType = vType;
	call.PrimitiveType = pType;
	call.IndexType = iType;
	if (vType == EVT_STANDARD && vertices)
	{
		const auto* standard = static_cast<const S3DVertex*>(vertices);
		for (u32 i = 0; i < vertexCount; ++i)
			call.Positions.push_back(standard[i].Pos);
	}
	if (pType == scene::EPT_TRIANGLES && iType == EIT_16BIT && indexList)
	{
		const auto* indices = static_cast<const u16*>(indexList);
		call.Indices.assign(indices, indices + 3 * primCount);
	}
	Calls.push_back(call);
	Inner->drawVertexPrimitiveList(
	    vertices, vertexCount, indexList, primCount, vType, pType, iType);
}

// Everything else is only counted and forwarded.

bool CRecordingVideoDriver::beginScene(bool backBuffer, bool zBuffer, SColor color,
    const SExposedVideoData& videoData, core::rect<s32>* sourceRect)
{
	count();
	return Inner->beginScene(backBuffer, zBuffer, color, videoData, sourceRect);
}

bool CRecordingVideoDriver::endScene()
{
	count();
	return Inner->endScene();
}

bool CRecordingVideoDriver::queryFeature(E_VIDEO_DRIVER_FEATURE feature) const
{
	count();
	return Inner->queryFeature(feature);
}

void CRecordingVideoDriver::disableFeature(E_VIDEO_DRIVER_FEATURE feature, bool flag)
{
	count();
	Inner->disableFeature(feature, flag);
}

const io::IAttributes& CRecordingVideoDriver::getDriverAttributes() const
{
	count();
	return Inner->getDriverAttributes();
}

bool CRecordingVideoDriver::checkDriverReset()
{
	count();
	return Inner->checkDriverReset();
}

const core::matrix4& CRecordingVideoDriver::getTransform(E_TRANSFORMATION_STATE state) const
{
	count();
	return Inner->getTransform(state);
}

u32 CRecordingVideoDriver::getImageLoaderCount() const
{
	count();
	return Inner->getImageLoaderCount();
}

IImageLoader* CRecordingVideoDriver::getImageLoader(u32 n)
{
	count();
	return Inner->getImageLoader(n);
}

u32 CRecordingVideoDriver::getImageWriterCount() const
{
	count();
	return Inner->getImageWriterCount();
}

IImageWriter* CRecordingVideoDriver::getImageWriter(u32 n)
{
	count();
	return Inner->getImageWriter(n);
}

ITexture* CRecordingVideoDriver::getTexture(const io::path& filename)
{
	count();
	return Inner->getTexture(filename);
}

ITexture* CRecordingVideoDriver::getTexture(io::IReadFile* file)
{
	count();
	return Inner->getTexture(file);
}

ITexture* CRecordingVideoDriver::getTextureByIndex(u32 index)
{
	count();
	return Inner->getTextureByIndex(index);
}

u32 CRecordingVideoDriver::getTextureCount() const
{
	count();
	return Inner->getTextureCount();
}

void CRecordingVideoDriver::renameTexture(ITexture* texture, const io::path& newName)
{
	count();
	Inner->renameTexture(texture, newName);
}

ITexture* CRecordingVideoDriver::addTexture(
    const core::dimension2d<u32>& size, const io::path& name, ECOLOR_FORMAT format)
{
	count();
	return Inner->addTexture(size, name, format);
}

ITexture* CRecordingVideoDriver::addTexture(const io::path& name, IImage* image, void* mipmapData)
{
	count();
	return Inner->addTexture(name, image, mipmapData);
}

ITexture* CRecordingVideoDriver::addRenderTargetTexture(
    const core::dimension2d<u32>& size, const io::path& name, const ECOLOR_FORMAT format)
{
	count();
	return Inner->addRenderTargetTexture(size, name, format);
}

void CRecordingVideoDriver::removeTexture(ITexture* texture)
{
	count();
	Inner->removeTexture(texture);
}

void CRecordingVideoDriver::removeAllTextures()
{
	count();
	Inner->removeAllTextures();
}

void CRecordingVideoDriver::removeHardwareBuffer(const scene::IMeshBuffer* mb)
{
	count();
	Inner->removeHardwareBuffer(mb);
}

void CRecordingVideoDriver::removeAllHardwareBuffers()
{
	count();
	Inner->removeAllHardwareBuffers();
}

void CRecordingVideoDriver::addOcclusionQuery(scene::ISceneNode* node, const scene::IMesh* mesh)
{
	count();
	Inner->addOcclusionQuery(node, mesh);
}

void CRecordingVideoDriver::removeOcclusionQuery(scene::ISceneNode* node)
{
	count();
	Inner->removeOcclusionQuery(node);
}

void CRecordingVideoDriver::removeAllOcclusionQueries()
{
	count();
	Inner->removeAllOcclusionQueries();
}

void CRecordingVideoDriver::runOcclusionQuery(scene::ISceneNode* node, bool visible)
{
	count();
	Inner->runOcclusionQuery(node, visible);
}

void CRecordingVideoDriver::runAllOcclusionQueries(bool visible)
{
	count();
	Inner->runAllOcclusionQueries(visible);
}

void CRecordingVideoDriver::updateOcclusionQuery(scene::ISceneNode* node, bool block)
{
	count();
	Inner->updateOcclusionQuery(node, block);
}

void CRecordingVideoDriver::updateAllOcclusionQueries(bool block)
{
	count();
	Inner->updateAllOcclusionQueries(block);
}

u32 CRecordingVideoDriver::getOcclusionQueryResult(scene::ISceneNode* node) const
{
	count();
	return Inner->getOcclusionQueryResult(node);
}

void CRecordingVideoDriver::makeColorKeyTexture(
    ITexture* texture, SColor color, bool zeroTexels) const
{
	count();
	Inner->makeColorKeyTexture(texture, color, zeroTexels);
}

void CRecordingVideoDriver::makeColorKeyTexture(
    ITexture* texture, core::position2d<s32> colorKeyPixelPos, bool zeroTexels) const
{
	count();
	Inner->makeColorKeyTexture(texture, colorKeyPixelPos, zeroTexels);
}

void CRecordingVideoDriver::makeNormalMapTexture(ITexture* texture, f32 amplitude) const
{
	count();
	Inner->makeNormalMapTexture(texture, amplitude);
}

bool CRecordingVideoDriver::setRenderTarget(
    ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color)
{
	count();
	return Inner->setRenderTarget(texture, clearBackBuffer, clearZBuffer, color);
}

bool CRecordingVideoDriver::setRenderTarget(
    E_RENDER_TARGET target, bool clearTarget, bool clearZBuffer, SColor color)
{
	count();
	return Inner->setRenderTarget(target, clearTarget, clearZBuffer, color);
}

bool CRecordingVideoDriver::setRenderTarget(const core::array<IRenderTarget>& texture,
    bool clearBackBuffer, bool clearZBuffer, SColor color)
{
	count();
	return Inner->setRenderTarget(texture, clearBackBuffer, clearZBuffer, color);
}

void CRecordingVideoDriver::setViewPort(const core::rect<s32>& area)
{
	count();
	Inner->setViewPort(area);
}

const core::rect<s32>& CRecordingVideoDriver::getViewPort() const
{
	count();
	return Inner->getViewPort();
}

void CRecordingVideoDriver::draw2DVertexPrimitiveList(const void* vertices, u32 vertexCount,
    const void* indexList, u32 primCount, E_VERTEX_TYPE vType, scene::E_PRIMITIVE_TYPE pType,
    E_INDEX_TYPE iType)
{
	count();
	Inner->draw2DVertexPrimitiveList(
	    vertices, vertexCount, indexList, primCount, vType, pType, iType);
}

void CRecordingVideoDriver::draw3DLine(
    const core::vector3df& start, const core::vector3df& end, SColor color)
{
	count();
	Inner->draw3DLine(start, end, color);
}

void CRecordingVideoDriver::draw3DTriangle(const core::triangle3df& triangle, SColor color)
{
	count();
	Inner->draw3DTriangle(triangle, color);
}

void CRecordingVideoDriver::draw2DImage(
    const ITexture* texture, const core::position2d<s32>& destPos)
{
	count();
	Inner->draw2DImage(texture, destPos);
}

void CRecordingVideoDriver::draw2DImage(const ITexture* texture,
    const core::position2d<s32>& destPos, const core::rect<s32>& sourceRect,
    const core::rect<s32>* clipRect, SColor color, bool useAlphaChannelOfTexture)
{
	count();
	Inner->draw2DImage(texture, destPos, sourceRect, clipRect, color, useAlphaChannelOfTexture);
}

void CRecordingVideoDriver::draw2DImageBatch(const ITexture* texture,
    const core::position2d<s32>& pos, const core::array<core::rect<s32>>& sourceRects,
    const core::array<s32>& indices, s32 kerningWidth, const core::rect<s32>* clipRect,
    SColor color, bool useAlphaChannelOfTexture)
{
	count();
	Inner->draw2DImageBatch(texture, pos, sourceRects, indices, kerningWidth, clipRect, color,
	    useAlphaChannelOfTexture);
}

void CRecordingVideoDriver::draw2DImageBatch(const ITexture* texture,
    const core::array<core::position2d<s32>>& positions,
    const core::array<core::rect<s32>>& sourceRects, const core::rect<s32>* clipRect, SColor color,
    bool useAlphaChannelOfTexture)
{
	count();
	Inner->draw2DImageBatch(
	    texture, positions, sourceRects, clipRect, color, useAlphaChannelOfTexture);
}

void CRecordingVideoDriver::draw2DImage(const ITexture* texture, const core::rect<s32>& destRect,
    const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect, const SColor* const colors,
    bool useAlphaChannelOfTexture)
{
	count();
	Inner->draw2DImage(texture, destRect, sourceRect, clipRect, colors, useAlphaChannelOfTexture);
}

void CRecordingVideoDriver::draw2DRectangle(
    SColor color, const core::rect<s32>& pos, const core::rect<s32>* clip)
{
	count();
	Inner->draw2DRectangle(color, pos, clip);
}

void CRecordingVideoDriver::draw2DRectangle(const core::rect<s32>& pos, SColor colorLeftUp,
    SColor colorRightUp, SColor colorLeftDown, SColor colorRightDown, const core::rect<s32>* clip)
{
	count();
	Inner->draw2DRectangle(pos, colorLeftUp, colorRightUp, colorLeftDown, colorRightDown, clip);
}

void CRecordingVideoDriver::draw2DRectangleOutline(const core::recti& pos, SColor color)
{
	count();
	Inner->draw2DRectangleOutline(pos, color);
}

void CRecordingVideoDriver::draw2DLine(
    const core::position2d<s32>& start, const core::position2d<s32>& end, SColor color)
{
	count();
	Inner->draw2DLine(start, end, color);
}

void CRecordingVideoDriver::drawPixel(u32 x, u32 y, const SColor& color)
{
	count();
	Inner->drawPixel(x, y, color);
}

void CRecordingVideoDriver::draw2DPolygon(
    core::position2d<s32> center, f32 radius, SColor color, s32 vertexCount)
{
	count();
	Inner->draw2DPolygon(center, radius, color, vertexCount);
}

void CRecordingVideoDriver::drawStencilShadowVolume(
    const core::array<core::vector3df>& triangles, bool zfail, u32 debugDataVisible)
{
	count();
	Inner->drawStencilShadowVolume(triangles, zfail, debugDataVisible);
}

void CRecordingVideoDriver::drawStencilShadow(bool clearStencilBuffer, SColor leftUpEdge,
    SColor rightUpEdge, SColor leftDownEdge, SColor rightDownEdge)
{
	count();
	Inner->drawStencilShadow(
	    clearStencilBuffer, leftUpEdge, rightUpEdge, leftDownEdge, rightDownEdge);
}

void CRecordingVideoDriver::drawMeshBuffer(const scene::IMeshBuffer* mb)
{
	count();
	Inner->drawMeshBuffer(mb);
}

void CRecordingVideoDriver::drawMeshBufferNormals(
    const scene::IMeshBuffer* mb, f32 length, SColor color)
{
	count();
	Inner->drawMeshBufferNormals(mb, length, color);
}

void CRecordingVideoDriver::setFog(
    SColor color, E_FOG_TYPE fogType, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog)
{
	count();
	Inner->setFog(color, fogType, start, end, density, pixelFog, rangeFog);
}

void CRecordingVideoDriver::getFog(SColor& color, E_FOG_TYPE& fogType, f32& start, f32& end,
    f32& density, bool& pixelFog, bool& rangeFog)
{
	count();
	Inner->getFog(color, fogType, start, end, density, pixelFog, rangeFog);
}

ECOLOR_FORMAT CRecordingVideoDriver::getColorFormat() const
{
	count();
	return Inner->getColorFormat();
}

const core::dimension2d<u32>& CRecordingVideoDriver::getScreenSize() const
{
	count();
	return Inner->getScreenSize();
}

const core::dimension2d<u32>& CRecordingVideoDriver::getCurrentRenderTargetSize() const
{
	count();
	return Inner->getCurrentRenderTargetSize();
}

s32 CRecordingVideoDriver::getFPS() const
{
	count();
	return Inner->getFPS();
}

u32 CRecordingVideoDriver::getPrimitiveCountDrawn(u32 mode) const
{
	count();
	return Inner->getPrimitiveCountDrawn(mode);
}

void CRecordingVideoDriver::deleteAllDynamicLights()
{
	count();
	Inner->deleteAllDynamicLights();
}

s32 CRecordingVideoDriver::addDynamicLight(const SLight& light)
{
	count();
	return Inner->addDynamicLight(light);
}

u32 CRecordingVideoDriver::getMaximalDynamicLightAmount() const
{
	count();
	return Inner->getMaximalDynamicLightAmount();
}

u32 CRecordingVideoDriver::getDynamicLightCount() const
{
	count();
	return Inner->getDynamicLightCount();
}

const SLight& CRecordingVideoDriver::getDynamicLight(u32 idx) const
{
	count();
	return Inner->getDynamicLight(idx);
}

void CRecordingVideoDriver::turnLightOn(s32 lightIndex, bool turnOn)
{
	count();
	Inner->turnLightOn(lightIndex, turnOn);
}

const wchar_t* CRecordingVideoDriver::getName() const
{
	count();
	return Inner->getName();
}

void CRecordingVideoDriver::addExternalImageLoader(IImageLoader* loader)
{
	count();
	Inner->addExternalImageLoader(loader);
}

void CRecordingVideoDriver::addExternalImageWriter(IImageWriter* writer)
{
	count();
	Inner->addExternalImageWriter(writer);
}

u32 CRecordingVideoDriver::getMaximalPrimitiveCount() const
{
	count();
	return Inner->getMaximalPrimitiveCount();
}

void CRecordingVideoDriver::setTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag, bool enabled)
{
	count();
	Inner->setTextureCreationFlag(flag, enabled);
}

bool CRecordingVideoDriver::getTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag) const
{
	count();
	return Inner->getTextureCreationFlag(flag);
}

IImage* CRecordingVideoDriver::createImageFromFile(const io::path& filename)
{
	count();
	return Inner->createImageFromFile(filename);
}

IImage* CRecordingVideoDriver::createImageFromFile(io::IReadFile* file)
{
	count();
	return Inner->createImageFromFile(file);
}

bool CRecordingVideoDriver::writeImageToFile(IImage* image, const io::path& filename, u32 param)
{
	count();
	return Inner->writeImageToFile(image, filename, param);
}

bool CRecordingVideoDriver::writeImageToFile(IImage* image, io::IWriteFile* file, u32 param)
{
	count();
	return Inner->writeImageToFile(image, file, param);
}

IImage* CRecordingVideoDriver::createImageFromData(ECOLOR_FORMAT format,
    const core::dimension2d<u32>& size, void* data, bool ownForeignMemory, bool deleteMemory)
{
	count();
	return Inner->createImageFromData(format, size, data, ownForeignMemory, deleteMemory);
}

IImage* CRecordingVideoDriver::createImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size)
{
	count();
	return Inner->createImage(format, size);
}

// The engine marks these two as deprecated; a complete driver still has to pass them on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
IImage* CRecordingVideoDriver::createImage(ECOLOR_FORMAT format, IImage* imageToCopy)
{
	count();
	return Inner->createImage(format, imageToCopy);
}

IImage* CRecordingVideoDriver::createImage(
    IImage* imageToCopy, const core::position2d<s32>& pos, const core::dimension2d<u32>& size)
{
	count();
	return Inner->createImage(imageToCopy, pos, size);
}
#pragma GCC diagnostic pop

IImage* CRecordingVideoDriver::createImage(
    ITexture* texture, const core::position2d<s32>& pos, const core::dimension2d<u32>& size)
{
	count();
	return Inner->createImage(texture, pos, size);
}

void CRecordingVideoDriver::OnResize(const core::dimension2d<u32>& size)
{
	count();
	Inner->OnResize(size);
}

s32 CRecordingVideoDriver::addMaterialRenderer(IMaterialRenderer* renderer, const c8* name)
{
	count();
	return Inner->addMaterialRenderer(renderer, name);
}

IMaterialRenderer* CRecordingVideoDriver::getMaterialRenderer(u32 idx)
{
	count();
	return Inner->getMaterialRenderer(idx);
}

u32 CRecordingVideoDriver::getMaterialRendererCount() const
{
	count();
	return Inner->getMaterialRendererCount();
}

const c8* CRecordingVideoDriver::getMaterialRendererName(u32 idx) const
{
	count();
	return Inner->getMaterialRendererName(idx);
}

void CRecordingVideoDriver::setMaterialRendererName(s32 idx, const c8* name)
{
	count();
	Inner->setMaterialRendererName(idx, name);
}

io::IAttributes* CRecordingVideoDriver::createAttributesFromMaterial(
    const SMaterial& material, io::SAttributeReadWriteOptions* options)
{
	count();
	return Inner->createAttributesFromMaterial(material, options);
}

void CRecordingVideoDriver::fillMaterialStructureFromAttributes(
    SMaterial& outMaterial, io::IAttributes* attributes)
{
	count();
	Inner->fillMaterialStructureFromAttributes(outMaterial, attributes);
}

const SExposedVideoData& CRecordingVideoDriver::getExposedVideoData()
{
	count();
	return Inner->getExposedVideoData();
}

E_DRIVER_TYPE CRecordingVideoDriver::getDriverType() const
{
	count();
	return Inner->getDriverType();
}

IGPUProgrammingServices* CRecordingVideoDriver::getGPUProgrammingServices()
{
	count();
	return Inner->getGPUProgrammingServices();
}

scene::IMeshManipulator* CRecordingVideoDriver::getMeshManipulator()
{
	count();
	return Inner->getMeshManipulator();
}

void CRecordingVideoDriver::clearZBuffer()
{
	count();
	Inner->clearZBuffer();
}

IImage* CRecordingVideoDriver::createScreenShot(ECOLOR_FORMAT format, E_RENDER_TARGET target)
{
	count();
	return Inner->createScreenShot(format, target);
}

ITexture* CRecordingVideoDriver::findTexture(const io::path& filename)
{
	count();
	return Inner->findTexture(filename);
}

bool CRecordingVideoDriver::setClipPlane(u32 index, const core::plane3df& plane, bool enable)
{
	count();
	return Inner->setClipPlane(index, plane, enable);
}

void CRecordingVideoDriver::enableClipPlane(u32 index, bool enable)
{
	count();
	Inner->enableClipPlane(index, enable);
}

void CRecordingVideoDriver::setMinHardwareBufferVertexCount(u32 count)
{
	this->count();
	Inner->setMinHardwareBufferVertexCount(count);
}

SOverrideMaterial& CRecordingVideoDriver::getOverrideMaterial()
{
	count();
	return Inner->getOverrideMaterial();
}

SMaterial& CRecordingVideoDriver::getMaterial2D()
{
	count();
	return Inner->getMaterial2D();
}

void CRecordingVideoDriver::enableMaterial2D(bool enable)
{
	count();
	Inner->enableMaterial2D(enable);
}

core::stringc CRecordingVideoDriver::getVendorInfo()
{
	count();
	return Inner->getVendorInfo();
}

void CRecordingVideoDriver::setAmbientLight(const SColorf& color)
{
	count();
	Inner->setAmbientLight(color);
}

void CRecordingVideoDriver::setAllowZWriteOnTransparent(bool flag)
{
	count();
	Inner->setAllowZWriteOnTransparent(flag);
}

core::dimension2du CRecordingVideoDriver::getMaxTextureSize() const
{
	count();
	return Inner->getMaxTextureSize();
}

void CRecordingVideoDriver::convertColor(
    const void* sP, ECOLOR_FORMAT sF, s32 sN, void* dP, ECOLOR_FORMAT dF) const
{
	count();
	Inner->convertColor(sP, sF, sN, dP, dF);
}

} // end namespace video
} // end namespace irr
