#pragma once

// A bowl 200 m across on a 10 m grid, z = 100 + r^2 / 400 about (100, 100),
// as another program writes LandXML (ids from 1001, northing before easting,
// faces of both turns): the terrain of the deposition end-to-end tests.
#include <QByteArray>
#include <QFile>
#include <QString>

inline void WriteBasinLandXML(const QString& FileName) {
  QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                    "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
                    "<Surfaces><Surface name=\"Basin\"><Definition surfType=\"TIN\"><Pnts>\r\n";
  const auto id = [](int i, int j) { return 1001 + j * 21 + i; };
  for (int j = 0; j <= 20; ++j)
    for (int i = 0; i <= 20; ++i) {
      const double x = i * 10, y = j * 10;
      const double z = 100 + ((x - 100) * (x - 100) + (y - 100) * (y - 100)) / 400;
      text += "<P id=\"" + QByteArray::number(id(i, j)) + "\">" + QByteArray::number(y) + " " + QByteArray::number(x) +
              " " + QByteArray::number(z, 'f', 3) + "</P>\r\n";
    }
  text += "</Pnts><Faces>\r\n";
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 20; ++i) {
      const auto face = [&](int a, int b, int c) {
        text += "<F>" + QByteArray::number(a) + " " + QByteArray::number(b) + " " + QByteArray::number(c) + "</F>\r\n";
      };
      face(id(i, j), id(i + 1, j), id(i + 1, j + 1));
      face(id(i, j), id(i, j + 1), id(i + 1, j + 1));
    }
  text += "</Faces></Definition></Surface></Surfaces></LandXML>\r\n";
  QFile out(FileName);
  if (out.open(QIODevice::WriteOnly)) out.write(text);
}

