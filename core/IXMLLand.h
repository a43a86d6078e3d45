// The contract of an object that writes its own LandXML elements into an
// open LandXML document.
#pragma once

class TXMLVesk;

class IXMLLand {
 public:
  virtual ~IXMLLand() = default;
  virtual void XMLWrite(TXMLVesk& XML) = 0;
};
