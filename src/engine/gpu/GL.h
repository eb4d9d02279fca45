#pragma once
// The one include through which the engine reaches OpenGL. GLEW must be initialised (with
// glewExperimental on) after a 3.3 core context is current and before any GPU object is created.
#include <GL/glew.h>
