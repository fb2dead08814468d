#pragma once

// The API model and its serialization: every value class, builder and enum of the backend API,
// the date-time, JSON and one-of value types, and the serializer registry with its typed
// serialize(value) / deserialize<T>(json).
#include "dorvo/api/date.h"
#include "dorvo/api/date_time.h"
#include "dorvo/api/errors.h"
#include "dorvo/api/json_value.h"
#include "dorvo/api/model/classes.h"
#include "dorvo/api/model/enums.h"
#include "dorvo/api/one_of_value.h"
#include "dorvo/api/ordered_map.h"
#include "dorvo/api/ordered_set.h"
#include "dorvo/api/serialization/codecs.h"
#include "dorvo/api/serialization/registry.h"
#include "dorvo/api/wire_enums.h"
