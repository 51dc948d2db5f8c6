#pragma once
// The one export macro of the suite: everything is built with hidden visibility, and what a framework library
// offers to the plug-ins (or a plug-in's extern "C" entry point) is marked with FX_EXPORT.
#define FX_EXPORT __attribute__((visibility("default")))
