#include "core/ui/QtPlatform.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCommandLinkButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "core/Exceptions.h"
#include "core/PrinterSetup.h"


namespace {

QString DialogCaption(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    case mtCustom: break;
  }
  return QApplication::applicationName();
}

QStyle::StandardPixmap DialogIcon(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

QDialogButtonBox::ButtonRole RoleOf(TModalResult result) {
  switch (result) {
    case mrOk:
    case mrYes:
    case mrYesToAll:
    case mrAll:
    case mrRetry: return QDialogButtonBox::AcceptRole;
    case mrNo:
    case mrNoToAll: return QDialogButtonBox::NoRole;
    case mrHelp: return QDialogButtonBox::HelpRole;
    default: return QDialogButtonBox::RejectRole;
  }
}

// One dialog for message and task dialogs: icon, main instruction, text,
// radio buttons, a verification check box and a row of buttons.
TTaskDialogResult RunDialog(QWidget* parent, const TTaskDialogParams& params) {
  QDialog dialog(parent);
  dialog.setWindowTitle(params.Caption.isEmpty() ? DialogCaption(params.Type) : params.Caption);
  // Wide enough for the whole title beside the frame's buttons: a window
  // manager cuts a title the frame cannot hold.
  QFont titleFont = dialog.font();
  titleFont.setBold(true);
  dialog.setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle()) +
                         4 * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight));
  auto* outer = new QVBoxLayout(&dialog);
  auto* top = new QHBoxLayout;
  outer->addLayout(top);
  if (params.Type != mtCustom) {
    auto* icon = new QLabel;
    const int size = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(dialog.style()->standardIcon(DialogIcon(params.Type)).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
  }
  auto* texts = new QVBoxLayout;
  top->addLayout(texts, 1);
  if (!params.Title.isEmpty()) {
    auto* title = new QLabel(params.Title);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    title->setFont(font);
    title->setWordWrap(true);
    texts->addWidget(title);
  }
  if (!params.Text.isEmpty()) {
    auto* text = new QLabel(params.Text);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(text);
  }
  QButtonGroup radios;
  for (int i = 0; i < params.RadioButtons.size(); ++i) {
    auto* radio = new QRadioButton(params.RadioButtons.at(i));
    radios.addButton(radio, i);
    radio->setChecked(i == params.RadioIndex);
    texts->addWidget(radio);
  }
  QCheckBox* verify = nullptr;
  if (!params.VerificationText.isEmpty()) {
    verify = new QCheckBox(params.VerificationText);
    verify->setChecked(params.VerificationChecked);
    outer->addWidget(verify);
  }
  auto* box = new QDialogButtonBox;
  outer->addWidget(box);
  TModalResult chosen = mrCancel;
  bool hasCancel = false;
  const auto addButton = [&](const QString& caption, TModalResult result) {
    QPushButton* button = box->addButton(caption, RoleOf(result));
    if (result == mrCancel) hasCancel = true;
    if (result == params.DefaultResult) {
      button->setDefault(true);
      button->setFocus();
    }
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &chosen, result] {
      chosen = result;
      dialog.done(QDialog::Accepted);
    });
  };
  if (params.CommandLinks) {
    // Room for a link's note on one or two lines.
    dialog.setMinimumWidth(dialog.fontMetrics().averageCharWidth() * 64);
    for (const TTaskDialogButton& b : params.Buttons) {
      auto* link = new QCommandLinkButton(b.Caption, b.Note);
      texts->addWidget(link);
      if (b.Result == mrCancel) hasCancel = true;
      if (b.Result == params.DefaultResult) link->setFocus();
      const TModalResult result = b.Result;
      QObject::connect(link, &QCommandLinkButton::clicked, &dialog, [&dialog, &chosen, result] {
        chosen = result;
        dialog.done(QDialog::Accepted);
      });
    }
  } else {
    for (const TTaskDialogButton& b : params.Buttons) addButton(b.Caption, b.Result);
  }
  for (TMsgDlgBtn b : params.CommonButtons.List()) addButton(ButtonCaption(b), ModalResultOf(b));
  if (params.Buttons.empty() && params.CommonButtons.Empty()) addButton(ButtonCaption(mbOK), mrOk);
  if (box->buttons().isEmpty()) box->hide();  // command links only
  // Escape or closing the window answers Cancel when there is such a button,
  // else the last button (e.g. "No").
  if (!hasCancel) {
    const auto all = params.CommonButtons.List();
    if (!all.empty())
      chosen = ModalResultOf(all.back());
    else if (!params.Buttons.empty())
      chosen = params.Buttons.back().Result;
    else
      chosen = mrOk;
  }
  dialog.exec();
  TTaskDialogResult result;
  result.Result = chosen;
  result.VerificationChecked = verify && verify->isChecked();
  result.RadioIndex = radios.checkedId();
  return result;
}

}  // namespace

QStringList QtNameFilters(const QString& Filter) {
  QStringList filters;
  const QStringList parts = Filter.split(QLatin1Char('|'));
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts.at(i + 1);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns);
  }
  return filters;
}

// Work handed to the UI thread waits in a list of our own, guarded by a
// mutex, and an event tells the UI thread to run it: the hand-over is then
// visible to ThreadSanitizer (Qt's event queue is not instrumented), and Qt
// never copies the caller's closure on the caller's thread.
class TQtPlatform::TMailbox final : public QObject {
 public:
  void Post(std::function<void()> Work) {
    QEvent* wake = nullptr;
    {
      std::lock_guard lock(FMutex);
      FWork.push_back(std::move(Work));
      // Made under the lock that event() takes before it looks at it.
      wake = new QEvent(WorkEvent());
    }
    QCoreApplication::postEvent(this, wake);
  }

 protected:
  bool event(QEvent* Event) override {
    // One piece per event, in the order posted; a piece that runs an event
    // loop of its own (a dialog) lets the next ones run meanwhile, as Qt's
    // queued calls do.
    std::function<void()> work;
    bool isWork = false;
    {
      std::lock_guard lock(FMutex);
      isWork = Event->type() == WorkEvent();
      if (isWork && !FWork.empty()) {
        work = std::move(FWork.front());
        FWork.pop_front();
      }
    }
    if (!isWork) return QObject::event(Event);
    if (work) work();
    return true;
  }

 private:
  static QEvent::Type WorkEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  std::mutex FMutex;
  std::deque<std::function<void()>> FWork;
};

TQtPlatform::TQtPlatform() {
  if (QCoreApplication::instance()) FMailbox = std::make_unique<TMailbox>();
  // The toolkit's page set-up over the printer the print commands use.
  SetPrinterSetupDialog([this] {
    bool accepted = false;
    Synchronize([&] {
      QPageSetupDialog dialog(&CurrentPrinter(), Parent());
      accepted = dialog.exec() == QDialog::Accepted;
    });
    return accepted;
  });
}

TQtPlatform::~TQtPlatform() { SetPrinterSetupDialog({}); }

QWidget* TQtPlatform::Parent() const {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return FMainWindow;
}

TModalResult TQtPlatform::MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                     TMsgDlgBtn DefaultButton) {
  TTaskDialogParams params;
  params.Text = Msg;
  params.Type = DlgType;
  params.CommonButtons = Buttons;
  params.DefaultResult = ModalResultOf(DefaultButton);
  TModalResult result = mrNone;
  Synchronize([&] { result = RunDialog(Parent(), params).Result; });
  return result;
}

TTaskDialogResult TQtPlatform::TaskDialog(const TTaskDialogParams& Params) {
  TTaskDialogResult result;
  Synchronize([&] { result = RunDialog(Parent(), Params); });
  return result;
}

bool TQtPlatform::OpenDialog(TFileDialogParams& Params, QStringList& FileNames) {
  bool accepted = false;
  Synchronize([&] {
    QFileDialog dialog(Parent(), Params.Title, FileDialogStartFolder(Params));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(Params.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QStringList filters = QtNameFilters(Params.Filter);
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      dialog.selectNameFilter(filters.value(Params.FilterIndex - 1, filters.first()));
    }
    if (!Params.FileName.isEmpty()) dialog.selectFile(Params.FileName);
    if (!Params.DefaultExt.isEmpty()) dialog.setDefaultSuffix(Params.DefaultExt);
    if (dialog.exec() != QDialog::Accepted) return;
    FileNames = dialog.selectedFiles();
    Params.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    Params.FileName = FileNames.value(0);
    accepted = !FileNames.isEmpty();
    SetFileDialogFolder(Params.FileName);
  });
  return accepted;
}

bool TQtPlatform::SaveDialog(TFileDialogParams& Params, QString& FileName) {
  bool accepted = false;
  Synchronize([&] {
    QFileDialog dialog(Parent(), Params.Title, FileDialogStartFolder(Params));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !Params.OverwritePrompt);
    const QStringList filters = QtNameFilters(Params.Filter);
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      dialog.selectNameFilter(filters.value(Params.FilterIndex - 1, filters.first()));
    }
    if (!Params.FileName.isEmpty()) dialog.selectFile(Params.FileName);
    if (!Params.DefaultExt.isEmpty()) dialog.setDefaultSuffix(Params.DefaultExt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    FileName = dialog.selectedFiles().first();
    Params.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    Params.FileName = FileName;
    accepted = true;
    SetFileDialogFolder(FileName);
  });
  return accepted;
}

QString TQtPlatform::ClipboardText() {
  QString text;
  Synchronize([&] { text = QGuiApplication::clipboard()->text(); });
  return text;
}

void TQtPlatform::SetClipboardText(const QString& Text) {
  Synchronize([&] { QGuiApplication::clipboard()->setText(Text); });
}

void TQtPlatform::SetClipboardImage(const QImage& Image) {
  Synchronize([&] { QGuiApplication::clipboard()->setImage(Image); });
}

bool TQtPlatform::IsUIThread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void TQtPlatform::Synchronize(const std::function<void()>& Proc) {
  if (IsUIThread() || !FMailbox) {
    Proc();
    return;
  }
  CheckMayWaitForUIThread();
  // Shared: the UI thread still signals after the caller may have woken.
  struct TCall {
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    std::exception_ptr Error;
  };
  auto call = std::make_shared<TCall>();
  FMailbox->Post([call, &Proc] {
    std::exception_ptr error;
    try {
      Proc();
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard lock(call->Mutex);
      call->Error = error;
      call->Finished = true;
    }
    call->Done.notify_all();
  });
  std::unique_lock lock(call->Mutex);
  call->Done.wait(lock, [&] { return call->Finished; });
  if (call->Error) std::rethrow_exception(call->Error);
}

void TQtPlatform::Queue(std::function<void()> Proc) {
  if (!FMailbox) {
    Proc();
    return;
  }
  FMailbox->Post(std::move(Proc));
}

void TQtPlatform::ProcessMessages() {
  if (!IsUIThread()) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // The pass took the user's clicks and keys off the display's queue and
  // keeps them for the next pass that handles input, but that pass sleeps
  // until the display or a posted event wakes it: without something new on
  // the display (the next click elsewhere) a click of a dialog's Ok could
  // wait for ever. Woken now, the event loop that runs next hands them out.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

namespace {

// A job on a QPrinter: pages through one painter, the painter's default font.
class TQtPrinter final : public IPrinter {
 public:
  explicit TQtPrinter(QPrinter& Printer) : FPrinter(Printer), FMetrics(QFont(), &Printer) {}
  ~TQtPrinter() override {
    if (FPainter.isActive()) FPainter.end();
  }
  int PageWidth() override { return FPrinter.pageRect(QPrinter::DevicePixel).toRect().width(); }
  int PageHeight() override { return FPrinter.pageRect(QPrinter::DevicePixel).toRect().height(); }
  int TextWidth(const QString& Text) override { return FMetrics.horizontalAdvance(Text); }
  int TextHeight(const QString&) override { return FMetrics.height(); }
  void BeginDoc(const QString& Title) override {
    FPrinter.setDocName(Title);
    if (!FPainter.begin(&FPrinter)) throw EVesk(QStringLiteral("The printer could not be started."));
    FPainter.setFont(QFont());
  }
  void NewPage() override {
    if (!FPrinter.newPage()) throw EVesk(QStringLiteral("The printer could not start a new page."));
  }
  void TextOut(int X, int Y, const QString& Text) override {
    FPainter.drawText(X, Y + FMetrics.ascent(), Text);
  }
  void StretchDraw(int X, int Y, int Width, int Height, const QImage& Image) override {
    FPainter.drawImage(QRect(X, Y, Width, Height), Image);
  }
  void EndDoc() override {
    if (FPainter.isActive()) FPainter.end();
  }

 private:
  QPrinter& FPrinter;
  QFontMetrics FMetrics;
  QPainter FPainter;
};

}  // namespace

QPrinter& TQtPlatform::CurrentPrinter() {
  if (!FPrinter) {
    FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The resolution of common office printers, which the table layouts of
    // the print commands are measured in.
    FPrinter->setResolution(600);
  }
  return *FPrinter;
}

std::unique_ptr<IPrinter> QtPrinterJob(QPrinter& Printer) { return std::make_unique<TQtPrinter>(Printer); }

std::unique_ptr<IPrinter> TQtPlatform::Printer() {
  QPrinter& printer = CurrentPrinter();
  const bool noPrinter = printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName().isEmpty()
                                                                           : printer.outputFileName().isEmpty();
  if (noPrinter) throw EVesk(QStringLiteral("No printer is available."));
  return std::make_unique<TQtPrinter>(printer);
}

bool TQtPlatform::PrintAtOnce() {
  QPrinter& printer = CurrentPrinter();
  if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty()) return true;
  // The dialog names the file and asks before one is written over.
  return PrintDialog();
}

bool TQtPlatform::PrintDialog() {
  bool accepted = false;
  Synchronize([&] {
    QPrintDialog dialog(&CurrentPrinter(), Parent());
    accepted = dialog.exec() == QDialog::Accepted;
  });
  return accepted;
}
