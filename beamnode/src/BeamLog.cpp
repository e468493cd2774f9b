#include "BeamLog.h"

#include <cstdio>

namespace irr
{
namespace os
{

//! The engine's own log entry point, as libIrrlicht exports it.
/** A node reaches no logger through the engine's interfaces: the device's
logger (IrrlichtDevice::getLogger) is not reachable from a scene manager, and
the scene manager's parameters hold none. Every part of the engine, the scene
loaders that call our nodes among them, logs through this function instead,
which the device binds to its own logger: the message then honours the log
level the game chose and reaches the game's event receiver as a log event,
as the engine's own warnings do. Its header is not installed, so it is
declared here as the library defines it. */
class Printer
{
public:
	static void log(const c8* message, ELOG_LEVEL level);
};

} // end namespace os

namespace scene
{
namespace beam
{

namespace
{

void logMessage(const c8* message) noexcept
{
	try
	{
		os::Printer::log(message, ELL_WARNING);
	}
	catch (...)
	{
		// The game's event receiver sees log events; one that throws
		// loses the warning, not the game.
	}
}

} // end anonymous namespace

// A fixed buffer: the warning is usually about memory that cannot be had.
void logWarning(const c8* text, const c8* hint) noexcept
{
	char message[256];
	if (hint)
		std::snprintf(message, sizeof(message), "%s: %s", text, hint);
	else
		std::snprintf(message, sizeof(message), "%s", text);
	logMessage(message);
}

void logWarning(const c8* who, const c8* text, const c8* hint) noexcept
{
	char message[256];
	std::snprintf(message, sizeof(message), "%s: %s: %s", who, text, hint);
	logMessage(message);
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
