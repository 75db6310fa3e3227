#pragma once

// The one place that brings in OpenGL: libepoxy's header has to come before any SDL GL header.
#include <epoxy/gl.h>
