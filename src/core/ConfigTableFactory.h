#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class ConfigBase;

// What the configuration loader builds for each step of its list, by table class name. A class
// without a factory of its own gets a GenericConfig of that name; the subsystem that owns the
// table installs its factory when it lands. Steps that hand a whole text to a class
// (boneMask, UIExpression, ConstConfig) have text steps instead.
class ConfigTableFactory {
 public:
  // Constructs the table (it becomes its class's Instance) and does its own set-up.
  using TableFactory = std::function<std::shared_ptr<ConfigBase>()>;
  // Takes one table text; may throw ConfigTableError.
  using TextStep = std::function<void(std::string_view text)>;

  static void SetTable(std::string_view className, TableFactory factory);
  static void SetTextStep(std::string_view name, TextStep step);

  static std::shared_ptr<ConfigBase> MakeTable(std::string_view className);
  static void RunTextStep(std::string_view name, std::string_view text);

  // Back to the built-in factories only.
  static void ResetToDefaults();
};
