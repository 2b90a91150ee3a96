#include "core/LogManager.h"

#include "engine/log/Log.h"

void LogManager::Log(std::string_view message) { engine::Log(message); }

void LogManager::LogWarning(std::string_view message) { engine::LogWarning(message); }

void LogManager::LogError(std::string_view message) { engine::LogError(message); }
