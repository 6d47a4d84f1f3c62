#pragma once
// The search of stored freight bills of the freight bill screen, by period,
// carrier, number, an invoice covered, value and company; a chosen row is
// opened in that screen. Lists the bills of the screen's mode only.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

#include <functional>

class TButton;
class TColumn;
class TCheckBox;
class TDBGrid;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TRadioGroup;

namespace kv {

// The filters as typed; an empty text filters nothing.
struct FiltroBuscaCTe {
    QChar tipo = QLatin1Char('E');
    bool qualquerData = false;
    bool porEmissao = false; // else by date of use
    QDate de, ate;
    QString conhecimento, nota, valor, empresa, parceiro;
    // A result column to order by (newest bill first when empty).
    QString ordem;
    bool decrescente = false;
    // What the user typed into the result grid: the LIKE pattern matched
    // against the text of the result column `busca`, in capitals.
    QString busca, padrao;
};

// A whole number typed into a filter; anything else is refused naming the
// filter.
QVariant NumeroDoFiltro(const QString &texto, const char *filtro);

// The statement of the search with its values in order. A number or value
// typed that is none raises a message naming the filter.
QString SQLBuscaCTe(const FiltroBuscaCTe &filtro, QVariantList &valores);

} // namespace kv

class TFormCTEBusca : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCTEBusca(QWidget *parent = nullptr);
    ~TFormCTEBusca() override;

    void SetModo(int modo) { m_modo = modo; }

    TGroupBox *GroupBoxFiltro;
    TEdit *EditParceiro, *EditParceiroDes, *EditParceiroFan;
    TEdit *EditCTe, *EditNFe, *EditValor;
    TEdit *EditEmpresa, *EditEmpresaDes, *EditEmpresaFan;
    TDateTimePicker *DataIni, *DataFim;
    TCheckBox *cbQualquerData;
    TRadioGroup *rgData;
    TButton *bbSelecionar;
    TDBGrid *DBGrid1;

    TQuery QBusca;
    TDataSource DsBusca;

    // The chosen freight bill's id, for the freight bill screen to open.
    std::function<void(int id)> OnEscolha;

    void bbSelecionarClick(TObject *Sender);
    void DBGrid1DblClick(TObject *Sender);
    // Orders the result by the column (again: the other way round) and
    // names it in the status bar.
    void DBGrid1TitleClick(TColumn *Column);
    // Names the column entered in the status bar and starts a new text.
    void DBGrid1ColEnter(TObject *Sender);
    // A key typed into the result: the text typed so far (second panel of
    // the status bar) narrows the list to the rows whose selected column
    // holds it, ordered by that column.
    void DBGrid1KeyPress(TObject *Sender, QChar &Key);

private:
    void abre();

    int m_modo = 0;
    QString m_ordem;
    bool m_decrescente = false;
    QString m_busca, m_padrao;
    int m_coluna = -1;
    bool m_colunaTexto = true;
    // The list being reopened moves the grid's column, not the user.
    bool m_reabrindo = false;
};
