#pragma once
// Controls that take the pointer, for code that uses several of them. Setting a toggle, slider
// or dropdown from code runs its change calls when the value changes.
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
