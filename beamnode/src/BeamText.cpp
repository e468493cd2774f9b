#include "BeamText.h"

#include "BeamLog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace irr
{
namespace scene
{
namespace beam
{

namespace
{

//! White space between the tokens of an entry and around a lone number.
template <typename Char> bool isSpace(Char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char* skipSpaces(const char* p, const char* end)
{
	while (p != end && isSpace(*p))
		++p;
	return p;
}

//! The token from p on: up to the next white space or end.
const char* tokenEnd(const char* p, const char* end)
{
	while (p != end && !isSpace(*p))
		++p;
	return p;
}

//! Reads the token [p, end) whole as a float; ec tells an underflow apart.
bool readToken(const char* p, const char* end, f32& value)
{
	const std::from_chars_result result = std::from_chars(p, end, value);
	return result.ec == std::errc() && result.ptr == end && p != end;
}

//! Reads the whole token [p, end) as the kind given.
bool readValue(EEntryToken kind, const char* p, const char* end, SEntryValue& value)
{
	if (kind == EEntryToken::Number)
		return readToken(p, end, value.Number) && std::isfinite(value.Number);
	// No sign: from_chars reads none in base 16, so "-1" fails.
	const std::from_chars_result result = std::from_chars(p, end, value.Color, 16);
	return end - p == 8 && result.ec == std::errc() && result.ptr == end;
}

//! Copies a wide string of plain ASCII into buffer; false for anything else or a long one.
bool toPlain(const core::stringw& text, char* buffer, u32 capacity, u32& length)
{
	length = text.size();
	if (length >= capacity)
		return false;
	for (u32 k = 0; k < length; ++k)
	{
		const wchar_t c = text[k];
		if (c <= 0 || c >= 128)
			return false;
		buffer[k] = static_cast<char>(c);
	}
	return true;
}

//! Reads one number, the whole of text but for white space around it.
bool readLoneNumber(const core::stringw& text, f32& value)
{
	char buffer[64];
	u32 length = 0;
	if (!toPlain(text, buffer, sizeof(buffer), length))
		return false;
	const char* end = buffer + length;
	const char* p = skipSpaces(buffer, end);
	const char* last = tokenEnd(p, end);
	f32 read = 0.f;
	if (skipSpaces(last, end) != end || !readToken(p, last, read))
		return false;
	value = read;
	return true;
}

} // end anonymous namespace

void appendNumber(std::string& text, f32 value)
{
	char buffer[32];
	const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
	text.append(buffer, result.ptr);
}

void appendColor(std::string& text, video::SColor color)
{
	constexpr char Digits[] = "0123456789abcdef";
	for (int shift = 28; shift >= 0; shift -= 4)
		text += Digits[(color.color >> shift) & 0xF];
}

bool readEntry(const wchar_t* p, const wchar_t* end, const EEntryToken* form, u32 tokenCount,
    SEntryValue* values)
{
	char token[MaxTokenLength];
	for (u32 k = 0; k < tokenCount; ++k)
	{
		while (p != end && isSpace(*p))
			++p;
		u32 length = 0;
		for (; p != end && !isSpace(*p); ++p)
		{
			if (length == MaxTokenLength || *p <= L' ' || *p > L'~')
				return false;
			token[length++] = static_cast<char>(*p);
		}
		if (length == 0 || !readValue(form[k], token, token + length, values[k]))
			return false;
	}
	while (p != end && isSpace(*p))
		++p;
	return p == end;
}

bool readNumber(const core::stringw& text, f32& value)
{
	f32 read = 0.f;
	if (!readLoneNumber(text, read) || !std::isfinite(read))
		return false;
	value = read;
	return true;
}

bool readNumberOrInfinity(const core::stringw& text, f32& value)
{
	f32 read = 0.f;
	if (!readLoneNumber(text, read) || std::isnan(read))
		return false;
	value = read;
	return true;
}

void addExactFloat(io::IAttributes* out, const c8* name, f32 value)
{
	std::string text;
	appendNumber(text, value);
	out->addString(name, text.c_str());
}

bool readExactFloat(io::IAttributes* in, const c8* name, f32& value)
{
	return in->existsAttribute(name) && readNumber(in->getAttributeAsStringW(name), value);
}

void logSkippedEntries(const c8* who, const c8* attribute, u32 skipped) noexcept
{
	if (skipped == 0)
		return;
	char message[192];
	std::snprintf(message, sizeof(message), "%s: %s: %u malformed %s skipped; the others were read",
	    who, attribute, skipped, skipped == 1 ? "entry" : "entries");
	logWarning(message);
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
