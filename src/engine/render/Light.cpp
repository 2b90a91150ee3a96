/*
 * Publishes Light and the scene-wide render settings to the reflection system. Light's fields are
 * bound by member pointer and so act on an instance, while the settings have none: they become
 * static properties on a ClassInfo, built by StaticProp from a getter and a setter. Those
 * functions call RenderSettings::state() each time they run and keep no reference, so a property
 * follows whatever RenderState::Get() returns at that moment.
 */
#include "engine/render/Light.h"

#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"

namespace engine {

void ReflectLight() {
  Reflect<Light>()
      .Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength)
      .Field("cullingMask", &Light::cullingMask)
      .Field("flare", &Light::flare);
}

namespace {

// A static property on a static-only class, declared straight on its ClassInfo.
template <class G, class S>
void StaticProp(ClassInfo& cls, const char* name, G getter, S setter) {
  using GR = ArgStorage<decltype(getter())>;
  using V = ArgStorage<std::tuple_element_t<0, typename detail::FnTraits<S>::Args>>;
  FieldInfo f;
  f.name = name;
  f.type = ArgTraits<GR>::Desc();
  f.flags = LuaRead | LuaWrite | MemberFlags::Static | IsProperty;
  // The void* is the object a member property would act on; a static property has none, so both
  // lambdas ignore it.
  f.get = [getter](void*, ResultWriter& w) { ArgTraits<GR>::Write(w, getter()); };
  f.set = [setter](void*, ArgReader& r, int i) { setter(ArgTraits<V>::Read(r, i)); };
  cls.AddField(std::move(f));
}

#define MM_SETTING(name, Type)                                                        \
  StaticProp(cls, #name, [] { return RenderSettings::state().name; },                 \
             [](Type v) { RenderSettings::state().name = v; })

}  // namespace

void ReflectRenderSettings() {
  ClassInfo& cls = DeclareStaticClass("RenderSettings");
  MM_SETTING(fog, bool);
  MM_SETTING(fogColor, Color);
  MM_SETTING(fogMode, FogMode);
  MM_SETTING(fogStartDistance, float);
  MM_SETTING(fogEndDistance, float);
  MM_SETTING(fogDensity, float);
  MM_SETTING(ambientMode, AmbientMode);
  MM_SETTING(ambientSkyColor, Color);
  MM_SETTING(ambientEquatorColor, Color);
  MM_SETTING(ambientGroundColor, Color);
  MM_SETTING(ambientIntensity, float);
  // A second name for ambientSkyColor: writing either property changes what both return.
  StaticProp(cls, "ambientLight", [] { return RenderSettings::state().ambientSkyColor; },
             [](Color v) { RenderSettings::state().ambientSkyColor = v; });
  // Written out by hand because the stored value is a handle: the getter unwraps it, so that a
  // plain Material pointer is exchanged.
  StaticProp(cls, "skybox", [] { return RenderSettings::state().skybox.get(); },
             [](Material* m) { RenderSettings::state().skybox = m; });
}
#undef MM_SETTING

}  // namespace engine
