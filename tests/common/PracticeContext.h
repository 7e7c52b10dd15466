#pragma once

#include "core/AppContext.h"
#include "practice/PracticeSession.h"

// A context with the practice state beside it, as the main window hands them to its screens.
struct PracticeContext : AppContext
{
    using AppContext::AppContext;
    PracticeSession practice{*this};
};
