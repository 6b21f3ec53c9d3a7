// eng.h — everything the game uses from the engine.
#pragma once

#include "eng/action.h"
#include "eng/application.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/engine.h"
#include "eng/input.h"
#include "eng/label.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "eng/random.h"
#include "eng/ref.h"
#include "eng/settings.h"
#include "eng/sprite.h"
