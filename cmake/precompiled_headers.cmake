# Precompiled headers: only headers of installed packages (Qt, QCoro, nlohmann JSON and the
# standard library), which most translation units parse again otherwise. No header of the
# project goes in, so editing one never rebuilds a precompiled header.

set(DORVEL_CORE_PCH_HEADERS
  <algorithm> <chrono> <functional> <memory> <optional> <string> <utility> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QFuture> <QHash> <QList> <QMap> <QObject>
  <QPointer> <QPromise> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QVariant>
  <nlohmann/json.hpp>
  <qcoro/qcorotask.h> <qcoro/qcorofuture.h> <qcoro/qcorosignal.h>)

set(DORVEL_UI_PCH_HEADERS ${DORVEL_CORE_PCH_HEADERS}
  <QApplication> <QColor> <QComboBox> <QDialog> <QFrame> <QHBoxLayout> <QIcon> <QImage> <QLabel>
  <QLineEdit> <QMouseEvent> <QPainter> <QPixmap> <QPushButton> <QScrollArea> <QToolButton>
  <QVBoxLayout> <QWidget>)

# Clang stamps a precompiled header with the times of the headers in it; without the stamp a
# compiler cache can hand out a precompiled header it stored from another build folder.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(dorvel_settings INTERFACE "SHELL:-Xclang -fno-pch-timestamp")
endif()

# The targets after the first of a kind take its precompiled header: their compile settings are
# the same, so one header serves them all.
function(dorvel_share_precompiled_headers target kind)
  set(owner_property DORVEL_PCH_OWNER_${kind})
  get_property(owner GLOBAL PROPERTY ${owner_property})
  if(owner)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY ${owner_property} ${target})
  endif()
endfunction()
