// Scene files generated from the input: well-formed XML (the engine's reader
// crashes on a file that ends inside a tag, which is not ours to find) with
// beams, sets, other nodes and nesting, attributes of every kind and any
// values. The scene manager loads it and draws it; every set holds finite
// beams and draws finite vertices, and the scene saved and loaded again
// holds as many beams.
#include "FuzzScene.h"

#include <string>
#include <vector>

using namespace irr;

namespace
{

//! The text with the characters XML gives a meaning escaped.
std::string escaped(const std::string& text)
{
	std::string out;
	for (const char c : text)
	{
		switch (c)
		{
		case '&':
			out += "&amp;";
			break;
		case '<':
			out += "&lt;";
			break;
		case '>':
			out += "&gt;";
			break;
		case '"':
			out += "&quot;";
			break;
		default:
			if (c != '\0')
				out += c;
		}
	}
	return out;
}

const char* const Types[] = {
    "beam", "beamSet", "beamChain", "beamTrail", "beamLightning", "empty", "nonsense", ""};
const char* const Keys[] = {"Beams", "BeamCount", "SortedBackToFront", "EndPosition", "Size",
    "Points", "PointCount", "TextureMode", "Caps", "SegmentLength", "Lifetime", "MaxPoints",
    "MaxGap", "HeadSize", "TailSize", "Name", "Position", "Rotation", "Scale", "Visible"};
const char* const Kinds[] = {"string", "int", "float", "bool", "vector3d", "colorf"};

void writeNode(FuzzedDataProvider& in, std::string& xml, int depth)
{
	xml += std::string("<node type=\"") + in.PickValueInArray(Types) + "\">\n<attributes>\n";
	const int count = in.ConsumeIntegralInRange<int>(0, 8);
	for (int i = 0; i < count && in.remaining_bytes() > 0; ++i)
	{
		const char* kind = in.PickValueInArray(Kinds);
		std::string value;
		if (std::string(kind) == "string" && in.ConsumeBool())
			value = beamfuzz::beamsText(in);
		else
			value = in.ConsumeRandomLengthString(48);
		xml += std::string("<") + kind + " name=\"" + in.PickValueInArray(Keys) + "\" value=\"" +
		       escaped(value) + "\" />\n";
	}
	xml += "</attributes>\n";
	const int children = depth < 3 ? in.ConsumeIntegralInRange<int>(0, 3) : 0;
	for (int c = 0; c < children && in.remaining_bytes() > 0; ++c)
		writeNode(in, xml, depth + 1);
	xml += "</node>\n";
}

//! Every beam set below node, node included.
void findSets(scene::ISceneNode* node, std::vector<scene::CBeamSetSceneNode*>& sets)
{
	if (node->getType() == scene::ESNT_BEAM_SET)
		sets.push_back(static_cast<scene::CBeamSetSceneNode*>(node));
	for (scene::ISceneNode* child : node->getChildren())
		findSets(child, sets);
}

u32 beamsIn(scene::ISceneManager* smgr)
{
	std::vector<scene::CBeamSetSceneNode*> sets;
	findSets(smgr->getRootSceneNode(), sets);
	u32 beams = 0;
	for (const scene::CBeamSetSceneNode* set : sets)
		beams += set->getBeamCount();
	return beams;
}

bool load(scene::ISceneManager* smgr, const std::string& xml)
{
	// The engine's memory file takes writable memory, even to read it.
	std::vector<char> text(xml.begin(), xml.end());
	io::IFileSystem* files = beamfuzz::device()->getFileSystem();
	io::IReadFile* file =
	    files->createMemoryReadFile(text.data(), static_cast<s32>(text.size()), "fuzz.irr", false);
	const bool loaded = smgr->loadScene(file);
	file->drop();
	return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzedDataProvider in(data, size);
	std::string xml = "<?xml version=\"1.0\"?>\n<irr_scene>\n";
	const int nodes = in.ConsumeIntegralInRange<int>(0, 4);
	for (int n = 0; n < nodes && in.remaining_bytes() > 0; ++n)
		writeNode(in, xml, 0);
	xml += "</irr_scene>\n";

	IrrlichtDevice* device = beamfuzz::device();
	scene::ISceneManager* smgr = device->getSceneManager();
	smgr->getRootSceneNode()->removeAll();
	load(smgr, xml);
	std::vector<scene::CBeamSetSceneNode*> sets;
	findSets(smgr->getRootSceneNode(), sets);
	for (const scene::CBeamSetSceneNode* set : sets)
		beamfuzz::checkSet(*set, true);

	beamfuzz::addCamera(smgr, in);
	device->getVideoDriver()->beginScene(true, true, video::SColor(0));
	smgr->drawAll();
	device->getVideoDriver()->endScene();
	for (const scene::CBeamSetSceneNode* set : sets)
		beamfuzz::checkSet(*set, true);

	// Saved and loaded again: as many beams.
	const u32 beams = beamsIn(smgr);
	std::vector<char> saved(1u << 20);
	io::IWriteFile* out = device->getFileSystem()->createMemoryWriteFile(
	    saved.data(), static_cast<s32>(saved.size()), "saved.irr", false);
	const bool written = smgr->saveScene(out);
	const long length = out->getPos();
	out->drop();
	smgr->getRootSceneNode()->removeAll();
	if (written && length > 0 && static_cast<size_t>(length) < saved.size())
	{
		load(smgr, std::string(saved.data(), static_cast<size_t>(length)));
		if (beamsIn(smgr) != beams)
			beamfuzz::fail("the saved scene loads with another number of beams");
	}
	smgr->getRootSceneNode()->removeAll();
	return 0;
}
