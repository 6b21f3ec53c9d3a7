// squeeze_query.h — how the screen scaffold asks the host for its squeeze factor.
//
// Core sits below the host bridge and cannot call it; the bridge sets this hook instead.
#pragma once

#include <optional>

// The host's squeeze factor when it has a sound one, nothing otherwise.
using SqueezeQuery = std::optional<float> (*)();
// Sets the question the view-scale chain asks every frame (null: it hears no answer). The bridge
// sets it when a host is connected.
void setSqueezeQuery(SqueezeQuery query);
