// Schema of the ParticleContainers table: a particle system with its camera,
// lead time and emitters.
#include "datastruct/datagrp.h"
#include "datastruct/objecthandle.h"
#include "kstables/schemas.h"

// A function-local static, built on first call and refilled by each schema build.
TTypeGroup& GetParticleContainerTypeGroup() {
  static TTypeGroup group(xmlname::ParticleContainer, eParticleContainers, eProject, 41, -1, -1, -1);
  return group;
}

namespace {

using namespace xmlname;

constexpr TFieldSpec kParticleContainerFields[] = {
    LinkField(ParticleContainerParticles, eKindLinks, eParticles, 1, -1),
    Field(ParticleContainerCameraZPosition, eKindFloat, 41, -1),
    Field(ParticleContainerCameraZoom, eKindFloat, 41, -1),
    Field(ParticleContainerLeadTime, eKindInt, 41, -1),
};

// A new container holds no emitters and only sets its lead time, camera depth and zoom.
void InitParticleContainerDefaults(TKestrovaneObject* object) {
  TObjectHandle container(object);
  container.SetInt(ParticleContainerLeadTime, 0, kWriteNotifyOnChange);
  container.SetFloat(ParticleContainerCameraZPosition, -3.0f, kWriteNotifyOnChange);
  // Written as the float quotient 2.0f / 3.0f, so the stored zoom is about 0.6667 rather than an
  // exact third.
  container.SetFloat(ParticleContainerCameraZoom, 2.0f / 3.0f, kWriteNotifyOnChange);
}

}  // namespace

// Only the object-default slot is filled for containers.
void BuildParticleContainerTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetParticleContainerTypeGroup(), requestedVersion, currentVersion, kParticleContainerFields,
                 {InitParticleContainerDefaults, nullptr, nullptr});
}
