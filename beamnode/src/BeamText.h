// Numbers and colours in the text of a node's attributes, written so that
// they read back exactly and read strictly, for the nodes whose lists and
// settings go into scene files as strings.
#ifndef BEAM_BEAM_TEXT_H_INCLUDED
#define BEAM_BEAM_TEXT_H_INCLUDED

#include <irrlicht.h>

#include <string>

namespace irr
{
namespace scene
{
namespace beam
{

//! Longest entry of a list read from a scene file, in characters; a longer
//! one is skipped. Far more than the longest entry written: seven floats of
//! at most fifteen characters, a colour of eight digits and their spaces take 127.
constexpr u32 MaxEntryLength = 255;

//! Appends value as the shortest decimal that reads back as the same float.
void appendNumber(std::string& text, f32 value);

//! Appends the colour as eight hexadecimal digits, alpha first, as the engine writes colours.
void appendColor(std::string& text, video::SColor color);

//! Reads an entry of exactly numberCount finite numbers and then a colour.
/** Each token is separated from the next by white space (spaces, tabs, line
ends), which may also stand before the first and after the last. A number is
what std::from_chars reads as a float, the whole token, finite and not an
underflow; a colour is one to eight hexadecimal digits, the whole token. Any
other entry gives false. */
bool readEntry(
    const char* text, const char* end, f32* numbers, u32 numberCount, video::SColor& color);

//! Reads the whole of text as one finite number (white space around it
//! allowed); false, leaving value alone, for anything else.
bool readNumber(const core::stringw& text, f32& value);

//! Reads the whole of text as one number, which may be infinite; false,
//! leaving value alone, for anything else, NaN included.
bool readNumberOrInfinity(const core::stringw& text, f32& value);

//! Adds a float setting as a string of the shortest decimal that reads back
//! as the same float: the engine's float attributes keep six decimals only.
void addExactFloat(io::IAttributes* out, const c8* name, f32 value);

//! Reads a setting written by addExactFloat (or a plain number); false,
//! leaving value alone, when it is missing, malformed or not finite.
bool readExactFloat(io::IAttributes* in, const c8* name, f32& value);

//! Calls read(entry, end) for each entry of text, the entries separated by
//! semicolons, until it has been called limit times or text ends.
/** An entry longer than MaxEntryLength or holding a character outside plain
ASCII is passed as an empty entry, which no reader accepts. Takes no memory. */
template <typename Read> void forEachEntry(const core::stringw& text, u32 limit, Read&& read)
{
	char entry[MaxEntryLength + 1];
	u32 from = 0;
	const u32 size = text.size();
	for (u32 calls = 0; calls < limit && from < size; ++calls)
	{
		u32 to = from;
		while (to < size && text[to] != L';')
			++to;
		const u32 length = to - from;
		bool plain = length <= MaxEntryLength;
		for (u32 k = 0; plain && k < length; ++k)
		{
			const wchar_t c = text[from + k];
			plain = c > 0 && c < 128;
			entry[k] = static_cast<char>(c);
		}
		from = to + 1;
		read(static_cast<const char*>(entry), entry + (plain ? length : 0));
	}
}

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
