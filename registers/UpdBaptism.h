#pragma once
#include "ui/UpdateForm.h"

class QPushButton;
class QTableWidget;

// "Form Baptism": one baptism with its godparents. The godparents are edited here with "Form
// GParents" and written together with the baptism when it is accepted, under the number shown
// in "Rec Number"; Cancel leaves both as they were. Deleting the baptism deletes its godparents.
class UpdBaptism : public UpdateForm {
    Q_OBJECT
public:
    UpdBaptism(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdBaptism(request, record, parent).run(); }

    QTableWidget* godparentList() const { return m_list; }
    const std::vector<Record>& godparents() const { return m_godparents; }
    QPushButton* insertGodparentButton() const { return m_insert; }
    void insertGodparent();
    void changeGodparent();
    void deleteGodparent();

protected:
    void opened() override;
    Status write(Database& db, Request how, Record& r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showGodparents(int current);
    void enableGodparentButtons();
    Response editGodparent(Request request, Record& godparent);

    QTableWidget* m_list;
    QPushButton* m_insert;
    QPushButton* m_change;
    QPushButton* m_delete;
    std::vector<Record> m_godparents;   // in list order; written on Accept
    std::vector<Record> m_removed;      // stored godparents taken off the list
};
