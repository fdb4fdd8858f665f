#include "AssetMemo.h"
#include "core/Base.h"
#include "core/Database.h"
#include "core/ErrorManager.h"
#include "core/Procedures.h"
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

AssetMemo::AssetMemo(const Record& asset, QWidget* parent) : SelectionWindow(QStringLiteral("AssetMemo"), parent), m_memo(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Asset Item Memo"));
    auto* lay = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Asset Memo:"), this);
    prompt->setBuddy(m_memo);
    lay->addWidget(prompt);
    m_memo->setPlainText(asset.get(ASS::ASSETMEMO));
    m_memo->setReadOnly(true);
    lay->addWidget(m_memo, 1);
    lay->addWidget(new QLabel(QStringLiteral("Click to close this window"), this));
    resize(480, 320);
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

bool AssetMemo::eventFilter(QObject* o, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        reject();
        return true;
    default: return SelectionWindow::eventFilter(o, e);
    }
}

void AssetMemo::run(const Record& asset, QWidget* parent) {
    Record r = asset;
    Status st;
    if (Database* db = Database::current(&st)) st = db->reload(r);
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return;
    }
    AssetMemo(r, parent).exec();
}

// By name, for the asset's record number ("number").
VESPERON_PROCEDURE(AssetMemo, [](const Procedures::Args& a) {
    Status st;
    Database* db = Database::current(&st);
    Record r(TableId::ASSETREG);
    if (db) st = db->fetch(ASS::KEYRECNO, {a.value(QStringLiteral("number")).toLongLong()}, r);
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return;
    }
    AssetMemo(r, nullptr).exec();
})
