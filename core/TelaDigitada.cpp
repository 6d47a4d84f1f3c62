#include "core/TelaDigitada.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/TDBRadioGroup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>

namespace teladigitada {

// A control tied to a field shows the field again when its dataset is put
// back; its own text is not copied.
bool ligadoAoCampo(const QWidget *w)
{
    return dynamic_cast<const kv::DataControl<kv::EditBase> *>(w)
        || dynamic_cast<const kv::DataControl<kv::MemoBase> *>(w)
        || dynamic_cast<const kv::DataControl<kv::ComboBase> *>(w) || dynamic_cast<const TDBCheckBox *>(w)
        || dynamic_cast<const TDBLookupComboBox *>(w) || dynamic_cast<const TDBRadioGroup *>(w);
}

// Inside a control tied to a field or inside a grid's view (its editors and
// viewport): the owner looks after it.
bool dentroDeOutro(const QWidget *w, const QWidget *tela)
{
    for (const QWidget *p = w->parentWidget(); p && p != tela; p = p->parentWidget())
        if (ligadoAoCampo(p) || qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

struct Celula {
    QString texto;
    QVariant marca;
};

// An edit tied to a field draws it through the field's mask when it is
// drawn; a handler may change the mask after (the document's, dropped while
// another box is typed), and the edit goes on showing what it drew. Read
// and drawn again through the edit's own (protected) mask and redraw.
struct Desenho : TDBEdit {
    static QString mascara(const TDBEdit &e) { return (e.*(&Desenho::editMask))(); }
    // Draws the field again through `mascara`, the field's own mask left
    // as it is.
    static void redesenha(TDBEdit &e, const QString &mascara)
    {
        TField *f = e.Field();
        if (!f || mascara == Desenho::mascara(e))
            return;
        const QString propria = f->EditMask();
        f->SetEditMask(mascara);
        (e.*(&Desenho::showField))();
        f->SetEditMask(propria);
    }
};

// The key read from the new record before the copy went back, given to it
// again when it is being inserted without one.
void mantemChaveSorteada(TDataSet &ds, const QString &campo, int chave)
{
    if (chave <= 0 || !ds.Active() || ds.State() != dsInsert)
        return;
    TField *f = ds.FieldByName(campo);
    if (f->AsInteger() <= 0)
        f->SetAsInteger(chave);
}

} // namespace teladigitada

namespace kv {

// One control of the screen: whether it was enabled, and what it held when
// no field holds it.
struct TelaDigitada::Controle {
    QPointer<QWidget> widget;
    bool desabilitado = false;
    bool somenteLeitura = false;
    QVariant valor;
    QString texto;
    std::vector<std::vector<teladigitada::Celula>> celulas;

    explicit Controle(QWidget *w) : widget(w), desabilitado(w->testAttribute(Qt::WA_ForceDisabled))
    {
        if (teladigitada::ligadoAoCampo(w)) {
            if (auto *e = qobject_cast<QLineEdit *>(w))
                somenteLeitura = e->isReadOnly();
            // The mask the edit showed its field through (a handler may
            // have changed the field's since).
            if (auto *e = dynamic_cast<TDBEdit *>(w))
                valor = teladigitada::Desenho::mascara(*e);
            return;
        }
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            texto = e->text();
            somenteLeitura = e->isReadOnly();
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            texto = m->toPlainText();
            somenteLeitura = m->isReadOnly();
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            valor = c->currentIndex();
            texto = c->currentText();
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            // A box of three states keeps its half state ("left as it is").
            if (auto *t = qobject_cast<QCheckBox *>(w); t && t->isTristate())
                valor = int(t->checkState());
            else if (b->isCheckable())
                valor = b->isChecked();
        } else if (auto *d = qobject_cast<QDateTimeEdit *>(w)) {
            valor = d->dateTime();
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            texto = l->text();
        } else if (auto *g = qobject_cast<QTableWidget *>(w)) {
            valor = QPoint(g->currentColumn(), g->currentRow());
            celulas.resize(size_t(g->rowCount()));
            for (int r = 0; r < g->rowCount(); ++r)
                for (int c = 0; c < g->columnCount(); ++c) {
                    const QTableWidgetItem *i = g->item(r, c);
                    celulas[size_t(r)].push_back(
                        {i ? i->text() : QString(),
                         i && (i->flags() & Qt::ItemIsUserCheckable) ? QVariant(int(i->checkState())) : QVariant()});
                }
            texto = QString::number(g->columnCount());
        }
    }

    void restaura() const
    {
        QWidget *w = widget.data();
        if (!w)
            return;
        const QSignalBlocker silencio(w);
        if (w->testAttribute(Qt::WA_ForceDisabled) != desabilitado)
            w->setEnabled(!desabilitado);
        if (teladigitada::ligadoAoCampo(w)) {
            if (auto *e = dynamic_cast<TDBEdit *>(w); e && valor.isValid())
                teladigitada::Desenho::redesenha(*e, valor.toString());
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setReadOnly(somenteLeitura);
            return;
        }
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setReadOnly(somenteLeitura);
            if (e->text() != texto)
                e->setText(texto);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            m->setReadOnly(somenteLeitura);
            if (m->toPlainText() != texto)
                m->setPlainText(texto);
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            c->setCurrentIndex(valor.toInt());
            if (c->isEditable())
                c->setEditText(texto);
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (auto *t = qobject_cast<QCheckBox *>(w); t && valor.typeId() == QMetaType::Int)
                t->setCheckState(Qt::CheckState(valor.toInt()));
            else if (valor.isValid())
                b->setChecked(valor.toBool());
        } else if (auto *d = qobject_cast<QDateTimeEdit *>(w)) {
            d->setDateTime(valor.toDateTime());
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->text() != texto)
                l->setText(texto);
        } else if (auto *g = qobject_cast<QTableWidget *>(w)) {
            const QSignalBlocker modelo(g->model());
            g->setRowCount(int(celulas.size()));
            g->setColumnCount(texto.toInt());
            for (int r = 0; r < int(celulas.size()); ++r)
                for (int c = 0; c < int(celulas[size_t(r)].size()); ++c) {
                    const teladigitada::Celula &x = celulas[size_t(r)][size_t(c)];
                    QTableWidgetItem *i = g->item(r, c);
                    if (!i) {
                        if (x.texto.isEmpty() && !x.marca.isValid())
                            continue;
                        i = new QTableWidgetItem;
                        g->setItem(r, c, i);
                    }
                    i->setText(x.texto);
                    if (x.marca.isValid())
                        i->setCheckState(Qt::CheckState(x.marca.toInt()));
                }
            const QPoint atual = valor.toPoint();
            g->setCurrentCell(atual.y(), atual.x());
            g->viewport()->update();
        }
    }
};

TelaDigitada::TelaDigitada(QWidget *tela, std::initializer_list<TDataSet *> datasets)
    : TelaDigitada(tela, std::vector<TDataSet *>(datasets))
{
}

TelaDigitada::TelaDigitada(QWidget *tela, const std::vector<TDataSet *> &datasets)
{
    for (TDataSet *ds : datasets) {
        if (!ds)
            continue;
        m_datasets.emplace_back(ds, ds->TakeSnapshot());
        auto &mascaras = m_mascaras.emplace_back();
        for (const TField *f : ds->Fields())
            mascaras.emplace_back(f->FieldName(), f->EditMask());
    }
    if (!tela)
        return;
    for (QWidget *w : tela->findChildren<QWidget *>()) {
        // Another window (a dialog the screen owns) is not the screen.
        if (w->window() != tela->window() || teladigitada::dentroDeOutro(w, tela))
            continue;
        m_controles.push_back(std::make_unique<Controle>(w));
    }
}

TelaDigitada::~TelaDigitada()
{
    try {
        Restaura();
    } catch (...) {
        // Leaving a failed save: the failure being reported is the one
        // that counts.
    }
}

void TelaDigitada::AoRestaurar(std::function<void()> redesenha)
{
    m_redesenhos.push_back(std::move(redesenha));
}

void TelaDigitada::MantemChave(TDataSet &ds, const QString &campo)
{
    m_chaves.emplace_back(&ds, campo);
}

void TelaDigitada::Restaura()
{
    if (m_gravada || m_restaurada)
        return;
    m_restaurada = true;
    std::vector<std::pair<QString, int>> sorteadas;
    for (const auto &[ds, campo] : m_chaves) {
        // Only from the new record itself: a save that left the cursor on a
        // stored row gives nothing.
        const bool nova = ds->Active() && (ds->State() == dsInsert || ds->UpdateStatus() == usInserted);
        const TField *f = !nova                 ? nullptr
                          : !campo.isEmpty()    ? ds->FindField(campo)
                          : ds->FieldCount() > 0 ? ds->Fields()[0]
                                                 : nullptr;
        const bool inteira = f && !f->IsNull()
            && (f->DataType() == ftInteger || f->DataType() == ftSmallint || f->DataType() == ftLargeint);
        sorteadas.emplace_back(inteira ? f->FieldName() : QString(), inteira ? f->AsInteger() : 0);
    }
    for (size_t i = 0; i < m_datasets.size(); ++i) {
        TDataSet *ds = m_datasets[i].first;
        // The masks first: putting the records back draws the controls.
        for (const auto &[nome, mascara] : m_mascaras[i])
            if (TField *f = ds->FindField(nome); f && f->EditMask() != mascara)
                f->SetEditMask(mascara);
        ds->RestoreSnapshot(*std::static_pointer_cast<const TDataSet::Snapshot>(m_datasets[i].second));
    }
    for (const auto &volta : m_valores)
        volta();
    for (const auto &c : m_controles)
        c->restaura();
    for (size_t i = 0; i < m_chaves.size(); ++i)
        teladigitada::mantemChaveSorteada(*m_chaves[i].first, sorteadas[i].first, sorteadas[i].second);
    for (const auto &redesenha : m_redesenhos)
        redesenha();
}

} // namespace kv
