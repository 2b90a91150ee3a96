/*
 * Loads small tab-separated tables of vehicle types, seats and bus routes from text in the test
 * and checks the typed rows that come out. The good tables are made by name through
 * ConfigTableFactory, loaded, and read back through RolesPorts::Vehicles() or
 * WalkMapPorts::BusWays(), so the lookup is covered along with the parsing; a table has to be
 * loaded before its port is asked for a row. Text that must be refused goes to a table object
 * built directly, where the exception and the rows left behind can be checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "control/BusConfig.h"
#include "control/ControlTestWorld.h"
#include "core/ConfigTableFactory.h"
#include "engine/log/CapturedLog.h"
#include "roles/RolesPorts.h"
#include "walkmap/WalkMapPorts.h"

namespace {

using engine::Vector3;

class BusTablesTest : public controltest::ControlTest {};

TEST_F(BusTablesTest, VehicleTypesReadTheirColumnsAndTheDriversRates) {
  // The capture has to exist before the load, because the message about row 3 is logged while the
  // table loads.
  logtest::CapturedLog log;
  ConfigTableFactory::MakeTable("BusConfig")
      ->LoadConfig(
          "ID\tcontrol_type\tis_open_operation_pattern\trotate_max_speed\topen_rotate_min_move_speed\t"
          "back_off_speed_cut_ratio\tspeedup_time\tspeedcut_time\tspeedup_camera_argument\targu\t"
          "speedup_effect\tspeedcut_effect\tis_queue\r\n"
          "1\t0\t1\t90\t2\t50\t2\t4\t1|2|3|0.2|0.5|0.3|5\t10|40\tfx/dust.prefab\tfx/brake.prefab|wheel_l|wheel_r\t0\r\n"
          "2\t3\t0\t\t\t\t\t\t\t12|30|3\t\t\t1\r\n"
          "3\t0\t1\t90\t0\t50\t\t2\r\n");
  ASSERT_TRUE(BusConfig::Instance);
  std::shared_ptr<BusTab> free = RolesPorts::Vehicles().GetBusTab(1);
  ASSERT_TRUE(free);
  EXPECT_TRUE(free->IsOpenOperationMode());
  EXPECT_EQ(free->BusMode(), 0);
  EXPECT_EQ(free->m_RotateMaxSpeed, 90);
  EXPECT_EQ(free->m_OpenRotateMinMoveSpeed, 2);
  // The cut ratio is a percentage of the speed passed in: 10 * 50 / 100 = 5.
  EXPECT_FLOAT_EQ(free->GetCurrentSpeedCutRatio(10), 5);
  // The change values are speed divided by the row's time: 10 / 2 s = 5 for speeding up, and 10 /
  // 4 s = 2.5 for slowing down.
  EXPECT_FLOAT_EQ(free->GetSpeedupChangeValue(10), 5);
  EXPECT_FLOAT_EQ(free->GetSpeedcutChangeValue(10), 2.5f);
  ASSERT_TRUE(free->m_SpeedupCameraArgument);
  EXPECT_EQ(free->m_SpeedupCameraArgument->size(), 7u);
  EXPECT_FALSE(free->m_SpeedcutCameraArgument) << "an absent column gives no list";
  EXPECT_EQ(free->m_TouchAgru->size(), 2u);
  EXPECT_EQ(free->m_SpeedupEffect->size(), 1u);
  EXPECT_EQ(free->m_SpeedcutEffect->size(), 3u);
  EXPECT_TRUE(free->m_SpeedupAudio.empty());

  std::shared_ptr<BusTab> queue = RolesPorts::Vehicles().GetBusTab(2);
  EXPECT_EQ(queue->BusMode(), 3);
  EXPECT_TRUE(queue->IsQueue());
  EXPECT_FALSE(queue->IsOpenOperationMode());
  EXPECT_FALSE(queue->m_SpeedupCameraArgument) << "a single empty cell gives no list";

  // A free row without a speed-up time changes its speed at once, and says so when it loads.
  std::shared_ptr<BusTab> sudden = RolesPorts::Vehicles().GetBusTab(3);
  // Row 3 leaves speedup_time empty, so the rate is infinite instead of a finite step; its
  // speedcut_time of 2 still gives 10 / 2 = 5.
  EXPECT_TRUE(std::isinf(sudden->GetSpeedupChangeValue(10)));
  EXPECT_FLOAT_EQ(sudden->GetSpeedcutChangeValue(10), 5);
  EXPECT_EQ(log.Count(engine::LogType::Error, "Config/bus.txt row 3"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "Config/bus.txt row 1"), 0);

  // An id the table lacks gives a null row, so callers have to test the result.
  EXPECT_FALSE(RolesPorts::Vehicles().GetBusTab(9));
}

// Loading stops with an exception at the first bad row: row 1 stays readable and row 2 is not
// stored. A number can fail too, since 256 is one more than a byte holds.
TEST_F(BusTablesTest, AVehicleTypeWithoutAByteModeFailsItsRowAndKeepsTheRowsBefore) {
  auto table = std::make_shared<BusConfig>();
  EXPECT_THROW(table->LoadConfig("ID\tcontrol_type\r\n1\t1\r\n2\tfly\r\n3\t0\r\n"), ConfigTableError);
  EXPECT_TRUE(table->GetTab(1));
  EXPECT_FALSE(table->GetTab(2));
  EXPECT_THROW(std::make_shared<BusConfig>()->LoadConfig("ID\tcontrol_type\r\n1\t256\r\n"), ConfigTableError);
}

TEST_F(BusTablesTest, SeatsReadTheirCameraBonesAndJumpRule) {
  // Row 1 fills every column, row 2 leaves cells empty, and row 3 ends after camera_type, so short
  // rows are accepted as well.
  ConfigTableFactory::MakeTable("BusSeatConfig")
      ->LoadConfig(
          "ID\tcamera_type\tbomb_radius\tbomb_range\tcamera_yaw\tcamera_pitch\tcamera_bone\tseat_bone\tanim\t"
          "camera_model\tcamera_model_position\tIsLockCamera\tCheckWater\tis_getonbus_soon\r\n"
          "1\t2\t3.5\t20\t40\t30\tcam\tseat\tride\tgun.prefab\t1|2|3\t1\t1\t1\r\n"
          "2\t1\t\t\t\t\t\tseat\t\t\t1|2\t0\t2\t\r\n"
          "3\t7\r\n");
  std::shared_ptr<BusSeatTab> bomb = RolesPorts::Vehicles().GetSeatTab(1);
  ASSERT_TRUE(bomb);
  EXPECT_EQ(bomb->ViewType, BusSeatTab::CameraType::TypeBomb);
  EXPECT_FLOAT_EQ(bomb->BombRadius, 3.5f);
  EXPECT_FLOAT_EQ(bomb->BombRange, 20);
  EXPECT_FLOAT_EQ(bomb->YawMax, 40);
  EXPECT_FLOAT_EQ(bomb->PitchMax, 30);
  EXPECT_EQ(bomb->CameraBone, "cam");
  EXPECT_EQ(bomb->SeatBone, "seat");
  EXPECT_EQ(bomb->Anim, "ride");
  EXPECT_EQ(bomb->CameraModel, "gun.prefab");
  EXPECT_EQ(bomb->CameraModelPosition, Vector3(1, 2, 3));
  EXPECT_TRUE(bomb->IsLockCamera());
  EXPECT_EQ(bomb->ECheckWarter(), BusSeatTab::ECheckWater::TypeWater);
  EXPECT_FALSE(bomb->IsPlayJumpAnimation()) << "is_getonbus_soon 1 boards at once";

  std::shared_ptr<BusSeatTab> first = RolesPorts::Vehicles().GetSeatTab(2);
  EXPECT_EQ(first->ViewType, BusSeatTab::CameraType::FirstPerson);
  EXPECT_EQ(first->CameraModelPosition, Vector3(0, 0, 0)) << "two values leave the model at the origin";
  EXPECT_EQ(first->ECheckWarter(), BusSeatTab::ECheckWater::TypeOther);
  EXPECT_TRUE(first->IsPlayJumpAnimation()) << "an empty cell plays the jump";

  // A camera_type of 7 matches no known view and falls back to None without failing the row.
  EXPECT_EQ(RolesPorts::Vehicles().GetSeatTab(3)->ViewType, BusSeatTab::CameraType::None);
  EXPECT_FALSE(RolesPorts::Vehicles().GetSeatTab(4));
}

// A way is a list of x;y;z points separated by bars. The bar at the end of route 1 adds no fifth
// point.
TEST_F(BusTablesTest, RoutesReadTheirPointsAndKeepTheLoopSwitchOnTheRow) {
  ConfigTableFactory::MakeTable("BusWayClientConfig")
      ->LoadConfig(
          "ID\tway\tTargetMapId\tloop_start_index\tloop_end_index\r\n"
          "1\t0;10;0|5;10;0|5;10;5|0;10;5|\t1001\t1\t3\r\n"
          "2\t\t1001\t0\t0\r\n");
  std::shared_ptr<BusWayClientTab> route = WalkMapPorts::BusWays().GetTab(1);
  ASSERT_TRUE(route);
  ASSERT_EQ(route->Points.size(), 4u);
  EXPECT_EQ(route->Points[2], Vector3(5, 10, 5));
  EXPECT_EQ(route->TargetMapId, 1001);
  EXPECT_EQ(route->LoopStartIndex(), 1);
  EXPECT_EQ(route->LoopEndIndex(), 3);
  EXPECT_FALSE(route->FlyLoop());
  route->set_FlyLoop(true);
  // The row is fetched again on purpose: the switch set through `route` shows up here, so GetTab
  // hands out the shared row and a change reaches everyone who reads it.
  EXPECT_TRUE(WalkMapPorts::BusWays().GetTab(1)->FlyLoop());
  EXPECT_TRUE(WalkMapPorts::BusWays().GetTab(2)->Points.empty()) << "an empty way has no points";

  // A point needs exactly three numbers: too few, too many, a letter and an empty part are all
  // refused. In the last text the first point is good, yet the second still fails the load.
  for (const char* bad : {"0;10", "0;10;0;1", "0;x;0", "1;1;1|0;;0"}) {
    SCOPED_TRACE(bad);
    auto table = std::make_shared<BusWayClientConfig>();
    EXPECT_THROW(table->LoadConfig(std::string("ID\tway\r\n1\t") + bad + "\r\n"), ConfigTableError);
  }
}

}  // namespace
