// What the nodes do when the memory for a call of the engine's cannot be had:
// they keep what they had, say so once through the engine's logger and carry on.
#ifndef BEAM_BEAM_LOG_H_INCLUDED
#define BEAM_BEAM_LOG_H_INCLUDED

#include <irrlicht.h>

#include <exception>

namespace irr
{
namespace scene
{
namespace beam
{

//! Logs a warning, "text: hint" (text alone without a hint), through the
//! logger of the engine's device.
void logWarning(const c8* text, const c8* hint = nullptr) noexcept;

//! Logs a warning, "who: text: hint", through the logger of the engine's device.
void logWarning(const c8* who, const c8* text, const c8* hint) noexcept;

//! Runs work; an exception from it (memory that cannot be had, in our code
//! or in the engine's under it) is logged as "who: what: the exception", who
//! being the class whose call it was, instead of leaving a call that the
//! engine makes into a node, where nothing would catch it before the game.
template <typename Work> void runGuarded(const c8* who, const c8* what, Work&& work) noexcept
{
	try
	{
		work();
	}
	catch (const std::exception& e)
	{
		logWarning(who, what, e.what());
	}
	catch (...)
	{
		logWarning(who, what, "unknown exception");
	}
}

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
