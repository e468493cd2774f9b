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

//! Longest token of an entry read from a scene file, in characters; an entry
//! with a longer one is skipped. The nodes write numbers in at most fifteen
//! characters and colours in eight.
constexpr u32 MaxTokenLength = 64;

//! What a token of an entry read from a scene file must be.
enum class EEntryToken
{
	//! A finite float as std::from_chars reads it in its general form, the
	//! whole token, and not one that underflows to zero.
	Number,
	//! Exactly eight hexadecimal digits, alpha first, as the nodes and the
	//! engine write colours.
	Color
};

//! The value of one token of an entry, of the kind its form names.
struct SEntryValue
{
	f32 Number = 0.f;
	u32 Color = 0;
};

//! Appends value as the shortest decimal that reads back as the same float.
void appendNumber(std::string& text, f32 value);

//! Appends the colour as eight hexadecimal digits, alpha first, as the engine writes colours.
void appendColor(std::string& text, video::SColor color);

//! Reads the entry [p, end) as the form given, a list of its tokens, into
//! values (as many as the form has tokens).
/** The tokens are separated by white space (spaces, tabs, line ends), which
may also stand before the first and after the last. False, with values
undefined, when the entry has another count of tokens, when a token is not
the whole of its kind (see EEntryToken), is longer than MaxTokenLength or
holds a character outside printable ASCII. */
bool readEntry(const wchar_t* p, const wchar_t* end, const EEntryToken* form, u32 tokenCount,
    SEntryValue* values);

//! readEntry() for a form given as an array, into an array of room for it.
template <u32 Tokens, u32 Room>
bool readEntry(const wchar_t* p, const wchar_t* end, const EEntryToken (&form)[Tokens],
    SEntryValue (&values)[Room])
{
	static_assert(Tokens <= Room, "a value for every token of the form");
	return readEntry(p, end, form, Tokens, values);
}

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
//! semicolons, until it has been called limit times or text ends; read
//! returns false for an entry it skips as malformed. Returns how many it skipped.
/** An empty entry is passed as well (no reader accepts it). Takes no memory,
so a flood of separators costs only the time to pass over it. */
template <typename Read> u32 forEachEntry(const core::stringw& text, u32 limit, Read&& read)
{
	const wchar_t* p = text.c_str();
	const wchar_t* const end = p + text.size();
	u32 skipped = 0;
	for (u32 calls = 0; calls < limit && p != end; ++calls)
	{
		const wchar_t* to = p;
		while (to != end && *to != L';')
			++to;
		if (!read(p, to))
			++skipped;
		p = to == end ? end : to + 1;
	}
	return skipped;
}

//! Logs "who: attribute: N malformed entries skipped" as a warning, when
//! skipped is not 0.
void logSkippedEntries(const c8* who, const c8* attribute, u32 skipped) noexcept;

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
