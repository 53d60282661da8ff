#pragma once

// The words of spoken prompts: distances, times, compass directions and manoeuvres, put together
// the way Chinese drivers hear them ("前方300米右转进入长安街").

#include <QString>

namespace kelda {

// "50米", "300米", "1.5公里", "12公里": rounded as a driver would say them.
QString DistanceWords(double metres);
// The distance to a manoeuvre, rounded down to a step a driver can use: 10 m under 100 m,
// 50 m under 1 km, 100 m under 10 km, 1 km beyond; never more than the real distance.
double SpokenDistance(double metres);
QString SpokenDistanceWords(double metres);
// "25分钟", "1小时5分钟".
QString DurationWords(double seconds);
// One of the eight compass directions: "东北".
QString CompassWords(double bearing);
// What to do at a manoeuvre: "右转进入长安街", "进入辅路", "到达目的地".
QString ManeuverPhrase(int turnCode, const QString& road);
// "前方300米右转进入长安街", the distance as SpokenDistanceWords says it.
QString AheadPrompt(double metres, int turnCode, const QString& road);
// "请右转进入长安街", with "，随后左转" when another manoeuvre follows closely.
QString NowPrompt(int turnCode, const QString& road, int thenTurnCode = -1);
// "，随后左转": the manoeuvre that follows closely, -1 for none (empty).
QString ThenWords(int thenTurnCode);
// "请沿长安街继续行驶3公里" (the distance spoken as above); an unnamed road is "当前道路".
QString FollowPrompt(const QString& road, double metres);
// "全程约12公里，预计用时25分钟".
QString OverviewPrompt(double lengthM, double timeS);
// What an unnamed road is called in prompts.
QString RoadWords(const QString& road);

} // namespace kelda
