// A temporary folder for tests that write files.
#ifndef BEAM_TEST_TEMP_FOLDER_H_INCLUDED
#define BEAM_TEST_TEMP_FOLDER_H_INCLUDED

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace beamtest
{

//! A fresh folder under the system's temporary folder, removed with everything in it.
/** path() is empty when the folder could not be made. */
class TempFolder
{
public:
	//! prefix starts the folder's name, e.g. "beam-scene".
	explicit TempFolder(const char* prefix)
	{
		std::string pattern =
		    (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
		if (mkdtemp(pattern.data()))
			Path = pattern;
	}
	~TempFolder()
	{
		std::error_code ignored;
		if (!Path.empty())
			std::filesystem::remove_all(Path, ignored);
	}
	TempFolder(const TempFolder&) = delete;
	TempFolder& operator=(const TempFolder&) = delete;

	const std::filesystem::path& path() const { return Path; }

private:
	std::filesystem::path Path;
};

} // end namespace beamtest

#endif
