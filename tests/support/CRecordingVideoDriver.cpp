/*
 * Copies the arguments of four calls (world transform, material, 3D box, primitive list) into a
 * list, then hands the same arguments to the inner driver. Entries hold their own vertex positions
 * and indices, so they outlast the caller's buffers, and they pile up until clear(). The inner
 * driver is held by a reference from construction to destruction.
 */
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
	// Other transforms, such as view and projection, are counted and passed on but leave no entry.
	if (state == ETS_WORLD)
	{
		SRecordedCall call;
		call.Kind = SRecordedCall::WORLD_TRANSFORM;
		call.Transform = mat;
		Calls.push_back(call);
	}
	pass()->setTransform(state, mat);
}

void CRecordingVideoDriver::setMaterial(const SMaterial& material)
{
	SRecordedCall call;
	call.Kind = SRecordedCall::MATERIAL;
	call.Material = material;
	Calls.push_back(call);
	pass()->setMaterial(material);
}

void CRecordingVideoDriver::draw3DBox(const core::aabbox3d<f32>& box, SColor color)
{
	SRecordedCall call;
	call.Kind = SRecordedCall::BOX;
	call.Box = box;
	call.Colour = color;
	Calls.push_back(call);
	pass()->draw3DBox(box, color);
}

void CRecordingVideoDriver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount,
    const void* indexList, u32 primCount, E_VERTEX_TYPE vType, scene::E_PRIMITIVE_TYPE pType,
    E_INDEX_TYPE iType)
{
	SRecordedCall call;
	call.Kind = SRecordedCall::PRIMITIVES;
	call.VertexCount = vertexCount;
	call.PrimitiveCount = primCount;
	call.VertexType = vType;
	call.PrimitiveType = pType;
	call.IndexType = iType;
	// Reading another vertex type as S3DVertex would step by the wrong stride, so its positions
	// stay empty while VertexCount still tells how many there were.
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
	pass()->drawVertexPrimitiveList(
	    vertices, vertexCount, indexList, primCount, vType, pType, iType);
}

} // end namespace video
} // end namespace irr
