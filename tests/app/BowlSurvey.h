// The bowl of the deposition tests as a surveyor's CSV file: 441 points on
// a 10 m grid, z = 100 + r^2 / 400 about (100, 100): 100 to 150 m.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// False when the file cannot be written.
inline bool WriteBowlSurvey(const QString& FileName) {
  QFile out(FileName);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write("x,y,z\r\n");
  for (int j = 0; j <= 20; ++j)
    for (int i = 0; i <= 20; ++i) {
      const double x = i * 10, y = j * 10;
      const double z = 100 + ((x - 100) * (x - 100) + (y - 100) * (y - 100)) / 400;
      out.write(QByteArray::number(x) + "," + QByteArray::number(y) + "," + QByteArray::number(z, 'f', 3) + "\r\n");
    }
  return true;
}
