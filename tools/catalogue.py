"""What the garage sells and the maps play: the vehicles, the licences, the four maps, and the
path of each vehicle's mission list on each map, which both the garage and the map scenes include."""

# Prices in coins. A mission pays 120 to about 1350 by its length, difficulty and vehicle
# (tools/make_maps.py) and the bonus missions 450 more; the pickup's B runs on the first map earn
# the first licence (H), and the second vehicle soon after.
CATALOGUE = [
    dict(name="SNOW PICKUP", key="OWN_PICKUP", price=0, licence=None,
         info="Light four-by-four pickup. Quick on icy roads, carries small loads."),
    dict(name="ROAD TRAIN", key="OWN_ROADTRAIN", price=1200, licence="E",
         info="Tractor unit with a box trailer. Needs room to turn."),
    dict(name="HAULER 6X6", key="OWN_HAULER", price=2500, licence="C",
         info="Three driven axles for deep snow and steep hills."),
    dict(name="AMBULANCE", key="OWN_AMBULANCE", price=1800, licence="H",
         info="Fast van for patients. Every second counts."),
    dict(name="RECOVERY TRUCK", key="OWN_RECOVERY", price=4000, licence="C",
         info="Crane and winch to pull stuck vehicles free."),
    dict(name="HEAVY 8X8", key="OWN_HEAVY", price=7000, licence="C",
         info="Four axles and huge torque. The strongest truck here."),
    dict(name="LOGGER", key="OWN_LOGGER", price=10000, licence="E",
         info="Timber truck with a trailer for long logs."),
]
LICENCES = [("B", "CAR LICENCE B", 0), ("H", "HEAVY LICENCE H", 800), ("E", "TRAILER LICENCE E", 2000),
            ("C", "TRUCK LICENCE C", 4000)]
# Title, price in coins, scene name, the garage's avatar colour.
MAPS = [("SNOWY FARMLAND", 0, "Level_0_lightmap_progress", [0.55, 0.7, 0.5, 1]),
        ("UPHILL PASS", 1500, "Uphill_Optimization", [0.5, 0.6, 0.8, 1]),
        ("MOUNTAIN VILLAGE", 3500, "village_env_optimized", [0.75, 0.6, 0.45, 1]),
        ("MOUNTAIN TO FIELD", 6000, "Mountain_to_field_Optimised", [0.6, 0.55, 0.75, 1])]


def mission_file(v, m):
    return f"shared/missions/map{m}_vehicle{v}.json"
