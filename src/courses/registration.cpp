/*
 * Adds four course components to the engine's registry, each under a string that matches its class
 * name without the namespace.
 */
#include "courses/registration.hpp"

#include "courses/course_route.hpp"
#include "courses/course_sky.hpp"
#include "courses/prop.hpp"
#include "courses/route_bot.hpp"
#include "platform/scene/registry.hpp"

void registerCoursesComponents(eng::ComponentRegistry& registry) {
    registry.add<courses::Prop>("Prop");
    registry.add<courses::CourseSky>("CourseSky");
    registry.add<courses::CourseRoute>("CourseRoute");
    registry.add<courses::RouteBot>("RouteBot");
}
