/*
 * Builds the recipient chooser and fills its grid from the database. A type filter list picks
 * which kinds of recipient the query returns. "&Selecionar" reloads the grid and a private list of
 * codes that runs parallel to its rows. A double click marks one row, and a click on the first
 * column's title marks or unmarks every row. "&Incluir" copies the marked rows into Nomes and
 * Codigos and closes with mrOk.
 */
#include "shell/TFormMensagemPara.h"

#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"

#include <QHeaderView>
#include <QListWidget>
#include <QVBoxLayout>

TFormMensagemPara *FormMensagemPara = nullptr;

namespace kv {

// Builds the candidate query for the chosen recipient types.
QString SqlDestinatarios(const QStringList &tipos)
{
    QString filtro;
    // An empty list adds no filter, so every type is returned. Given {"SUP","RCA"}, the filter
    // becomes " and tipo in ('SUP','RCA')".
    if (!tipos.isEmpty())
        filtro = QStringLiteral(" and tipo in ('") + tipos.join(QStringLiteral("','")) + QStringLiteral("')");
    // The union merges the three code sources, each tagged with its type, and only partners with
    // parsit = 'A' are kept. The name is parfan, or pardes when parfan is null. The group by
    // leaves one row per type, code and name.
    return QStringLiteral(
               "select tipo, parcod, coalesce(parfan,pardes) as nome from ("
               " select 'SUP' as tipo, supparcod as cod from supervisor"
               " union select 'RCA', rcaparcod from rca"
               " union select 'USU', usufunparcod from usu) t"
               " join par on parcod = t.cod where parsit = 'A'")
           + filtro + QStringLiteral(" group by tipo, parcod, coalesce(parfan,pardes) order by tipo, nome");
}

} // namespace kv

TFormMensagemPara::TFormMensagemPara(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormMensagemPara"));
    SetCaption(QStringLiteral("Destinatários"));
    // Beside the base form's status bar, the screen fills the rest.
    auto *corpo = new TPanel(this);
    corpo->SetAlign(alClient);
    auto *layout = new QVBoxLayout(corpo);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    // The order of these items must match kTipos in BitBtn2Click: item i stands for kTipos[i].
    for (const char *tipo : {"Supervisor", "Vendedor", "Outros"}) {
        auto *item = new QListWidgetItem(QString::fromUtf8(tipo), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    CheckListBox1->setMaximumHeight(70);
    layout->addWidget(CheckListBox1);
    BitBtn2 = new TBitBtn(this, QStringLiteral("&Selecionar"));
    BitBtn2->SetName(QStringLiteral("BitBtn2"));
    layout->addWidget(BitBtn2);
    DBGrid1 = new TStringGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumnCount(3);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral(" "), QStringLiteral("Tipo"), QStringLiteral("Para")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGrid1, 1);
    BitBtn1 = new TBitBtn(this, QStringLiteral("&Incluir"));
    BitBtn1->SetName(QStringLiteral("BitBtn1"));
    layout->addWidget(BitBtn1);

    BitBtn2->OnClick = [this](TObject *s) { BitBtn2Click(s); };
    BitBtn1->OnClick = [this](TObject *s) { BitBtn1Click(s); };
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { kv::guarded(this, [&] { MarcaLinha(linha); }); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        if (coluna == 0)
            kv::guarded(this, [&] { MarcaTodas(); });
    });
}

TFormMensagemPara::~TFormMensagemPara()
{
    if (FormMensagemPara == this)
        FormMensagemPara = nullptr;
}

void TFormMensagemPara::BitBtn2Click(TObject *)
{
    // Indexed by the filter list's row, so the list must keep exactly these three items in this
    // order.
    static const char *const kTipos[] = {"SUP", "RCA", "USU"};
    QStringList tipos;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            tipos << QString::fromLatin1(kTipos[i]);
    auto q = AbreConsulta(kv::SqlDestinatarios(tipos));
    // Reloading drops every row and mark, and m_codigos is cleared with it, so row i and
    // m_codigos[i] always describe the same recipient.
    DBGrid1->setRowCount(0);
    m_codigos.clear();
    for (; !q->Eof(); q->Next()) {
        const int linha = DBGrid1->rowCount();
        DBGrid1->insertRow(linha);
        // Column 0 holds the mark: " " when unmarked and "X" when marked. BitBtn1Click looks for
        // exactly "X".
        DBGrid1->setItem(linha, 0, new QTableWidgetItem(QStringLiteral(" ")));
        DBGrid1->setItem(linha, 1, new QTableWidgetItem(q->FieldByName(QStringLiteral("tipo"))->AsString()));
        DBGrid1->setItem(linha, 2, new QTableWidgetItem(q->FieldByName(QStringLiteral("nome"))->AsString()));
        m_codigos << q->FieldByName(QStringLiteral("parcod"))->AsInteger();
    }
}

void TFormMensagemPara::MarcaLinha(int linha)
{
    QTableWidgetItem *marca = DBGrid1->item(linha, 0);
    if (marca)
        marca->setText(marca->text() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X"));
}

void TFormMensagemPara::MarcaTodas()
{
    // Toggles against the last title click, not against the rows' current marks. After single rows
    // are changed, one click may therefore set every row to the state most of them already had.
    m_todasMarcadas = !m_todasMarcadas;
    const QString marca = m_todasMarcadas ? QStringLiteral("X") : QStringLiteral(" ");
    for (int i = 0; i < DBGrid1->rowCount(); ++i)
        DBGrid1->item(i, 0)->setText(marca);
    DBGrid1->horizontalHeaderItem(0)->setText(marca);
}

void TFormMensagemPara::BitBtn1Click(TObject *)
{
    Nomes.clear();
    Codigos.clear();
    // Both output lists are rebuilt in grid order, and each code is turned into text. For example,
    // marking rows 0 and 2 gives two names and two codes.
    for (int i = 0; i < DBGrid1->rowCount(); ++i) {
        if (DBGrid1->item(i, 0)->text() != QLatin1String("X"))
            continue;
        Nomes << DBGrid1->item(i, 2)->text();
        Codigos << QString::number(m_codigos.value(i));
    }
    SetModalResult(mrOk);
}
