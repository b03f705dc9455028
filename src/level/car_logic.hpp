#pragma once

// A parked car's marker component: no behaviour, it only names the object.

#include "platform/scene/component.hpp"

class CarLogic : public eng::Component {};
