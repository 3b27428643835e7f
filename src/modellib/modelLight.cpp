// The model light.
#include "modellib/modelLight.h"

// Stores y negated, as `SetPosition` does.
TModelLight::TModelLight(float x, float y, float z, const glm::vec4& ambient, const glm::vec4& diffuse)
    : position_(x, -y, z), ambient_(ambient), diffuse_(diffuse) {}
