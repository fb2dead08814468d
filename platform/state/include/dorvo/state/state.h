#pragma once

// The app-wide state container: include this one header.
#include "dorvo/state/async_value.h"
#include "dorvo/state/container.h"
#include "dorvo/state/errors.h"
#include "dorvo/state/family.h"
#include "dorvo/state/keep_alive.h"
#include "dorvo/state/notifier.h"
#include "dorvo/state/providers.h"
#include "dorvo/state/ref.h"
