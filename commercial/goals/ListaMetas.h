#pragma once
// The standing goal lists of customers, sellers and support sellers share
// one design: a grid of every customer or seller with its targets, each row
// written the moment it is posted; F9 gives a column one value on every
// row, F10 readjusts the first value target by a percentage; a click on a
// column title searches it; the list prints as a fixed-width text report.
// What differs between the three screens is told by a DefinicaoListaMetas.

#include "core/TFormBase.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/report/Relatorio.h"

#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class TColumn;
class TDBGrid;
class TField;
class TGroupBox;
class TPanel;
class TToolBar;
class TToolButton;

namespace kv {

struct DefinicaoListaMetas {
    QString nome;
    QString titulo;
    QString tituloPainel;
    // Fixed statement of the list; empty where the list is selected by filters.
    QString sqlLista;
    QString caixaGrade;
    // The table of the targets, its key and the list's column that holds it.
    QString tabela;
    QString chave;
    QString colunaCodigo;
    // The grid's columns (field, title): code and name, then the targets.
    std::vector<std::pair<QString, QString>> colunas;
    // The target columns a row save writes, and those written 0 when blank.
    QStringList gravadas;
    QStringList zeroSeVazio;
    // The report: its title, the first column's title, the preview's title,
    // and the value and mix printed for each row.
    QString tituloRelatorio;
    QString tituloPrimeiraColuna;
    QString tituloPrevia;
    QString valorRelatorio;
    QString mixRelatorio;
};

// The customer, seller and support-seller lists.
const DefinicaoListaMetas &ListaMetasClientes();
const DefinicaoListaMetas &ListaMetasVendedores();
const DefinicaoListaMetas &ListaMetasVendedoresApoio();

// Writes the list's current row into the targets table: one statement, its
// own transaction, that inserts the customer's or seller's row or, when it
// exists (written meanwhile by another workstation too), updates it; the
// later write stands.
void GravaLinhaMetas(const TDataSet &lista, const DefinicaoListaMetas &d);

// A target readjusted by the percentage: valor × (1 + percentual / 100), to
// cents, a half to the even cent.
Decimal ReajustaMeta(const Decimal &valor, const Decimal &percentual);

// The list's report in pages: a monospaced font, margins of 0.6 cm on top
// and bottom and 0.3 cm on the left, 62 rows on a page under the header.
std::vector<PaginaRel> RelatorioListaMetas(TDataSet &lista, const DefinicaoListaMetas &d);

// The screen of a goal list.
class FormListaMetas : public TFormBase
{
    Q_OBJECT
public:
    FormListaMetas(const DefinicaoListaMetas &definicao, bool comSelecao, QWidget *parent = nullptr);
    ~FormListaMetas() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tb_selecionar = nullptr;
    TToolButton *tb_imprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBoxGrade;
    TDBGrid *DBGrid1;

    TQuery QueryLista;
    TDataSource DsLista;

    const DefinicaoListaMetas &Definicao() const { return m_definicao; }

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    // F9: one typed value for the selected target column on every row.
    void MesmoValor();
    // F10: the first value target of every row readjusted by a percentage.
    void AjusteAutomatico();
    void tb_imprimirClick(TObject *Sender);
    void QueryListaAfterPost(TDataSet *DataSet);
    void DBGrid1TitleClick(TColumn *Column);

protected:
    // Opens the list with the statement and its values.
    void AbreLista(const QString &sql, const QVariantList &valores);

private:
    // Every row of the list edited by `altera` and posted (and so saved), the
    // status bar telling the operation meanwhile; stops at a row that cannot
    // be saved.
    void alteraTodas(const QString &aviso, const std::function<void(TField *)> &altera, TField *campo);

    const DefinicaoListaMetas &m_definicao;
    bool m_emLote = false;
};

} // namespace kv
