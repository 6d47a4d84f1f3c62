#pragma once
// What the order searches of the order entry and counter screens share: the
// customer, loading and representative filters with their lookups, the
// invoice number, status, operation and period filters, the list over
// SqlBuscaPedidos with the typing search on the column the cursor stands
// on, and the chosen order opened in the calling screen. Each screen builds
// its own controls (with the helpers below), says which filters it reads and
// which lookup statements and colours it uses.

#include "core/FormBusca.h"
#include "sales/orders/pv/BuscaPedido.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDateTime>

#include <functional>
#include <initializer_list>
#include <utility>

class TBitBtn;
class TCheckBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;

namespace kv {

class FormBuscaPedidos : public FormBusca
{
    Q_OBJECT
public:
    ~FormBuscaPedidos() override;

    // The calling screen's header query, opened on the chosen order (its
    // parameters: order, company)...
    TQuery *QueryPedido = nullptr;
    // ... or, when set, the screen's own way of opening it.
    std::function<void(int pedido, int empresa)> AbrePedido;

    TGroupBox *GroupBoxFiltro = nullptr;
    TEdit *EditDev = nullptr, *EditDevDes = nullptr, *EditDevFan = nullptr;
    TBitBtn *bbDev = nullptr;
    TEdit *EditCarCod = nullptr, *EditCarMotDes = nullptr;
    TBitBtn *bbCar = nullptr;
    TEdit *EditRca = nullptr, *EditRcaDes = nullptr;
    TBitBtn *bbRCA = nullptr;
    TEdit *EditNota = nullptr;
    TCheckBox *cbAP = nullptr, *cbAA = nullptr, *cbMP = nullptr, *cbMT = nullptr, *cbFT = nullptr;
    TGroupBox *GroupBoxOperacao = nullptr;
    TCheckBox *CBG = nullptr, *CBGC = nullptr, *CBC = nullptr;
    TCheckBox *cbBloq = nullptr;
    TGroupBox *GroupBoxPeriodo = nullptr;
    TDateTimePicker *DTPVenc1 = nullptr, *DTPVenc2 = nullptr;
    TBitBtn *bbSelecionar = nullptr;

    TQuery QueryBusca;
    TDataSource DsBusca;

    TQuery &Consulta() override { return QueryBusca; }
    // The filters as the controls hold them now.
    virtual FiltroBuscaPedido Filtro() const = 0;
    // Those of the shared controls.
    FiltroBuscaPedido FiltroComum() const;
    // The lookup statements of a code filter: kind 1 by code, 2 the list.
    virtual QString MontaSQLBuscaFiltro(QWidget *controle, quint8 tipo) const = 0;
    void SelecionarPedidos();
    // Makes the grid column the search column (nothing for a column
    // without a field).
    void DefineColunaBusca(TColumn *coluna);

    // The workstation's clock, which sets the default period.
    static std::function<QDateTime()> Relogio;

    // A representative who may not see others' sales: the filter fixed to
    // his own code, with his name. The period: the last week.
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void DBGridBKeyPress(TObject *Sender, QChar &Key) override;
    void DBGridBDblClick(TObject *Sender) override;
    void DBGridBTitleClick(TColumn *Column) override;
    void DBGridBDrawColumnCell(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State) override;

protected:
    // `colunaBusca`: where the screen keeps its search column.
    FormBuscaPedidos(bool &colunaTexto, int &colunaBusca, QWidget *parent);

    // The text colour of a row by its status text.
    virtual TColor CorSituacao(const QString &situacao) const = 0;

    // --- building
    static TEdit *CriaEdit(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura);
    static TCheckBox *CriaCaixa(QWidget *pai, const char *nome, const char *titulo, int x, int y, bool marcada);
    static void CriaRotulo(QWidget *pai, const char *titulo, int x, int y);
    // A code filter with its search button and description.
    static void CriaFiltroCodigo(QWidget *pai, const char *nome, const char *titulo, int x, int y, const char *botao,
                                 const char *descricao, TEdit *&codigo, TBitBtn *&busca, TEdit *&texto);
    // The group of the filters along the top, `altura` high.
    QWidget *CriaGrupoFiltro(int altura);
    // Customer (with its trade name), loading (captioned `carregamento`),
    // representative and invoice number, in the group's left part.
    void CriaFiltrosCodigo(QWidget *g, const char *carregamento);
    // The operation kinds at (x, y), "C" ticked or not.
    void CriaOperacoes(QWidget *g, int x, int y, bool c);
    // The period group at (x, y) and the button that selects.
    void CriaPeriodo(QWidget *g, int x, int y, int largura);
    void CriaSelecionar(QWidget *g, const QString &titulo, int x, int y);
    // The grid's columns: field and title.
    void CriaColunas(std::initializer_list<std::pair<const char *, const char *>> colunas);
    // Wires the shared filters (each change selects again) and the form's
    // keys; `outras` are the screen's own boxes that select again too.
    void LigaFiltros(std::initializer_list<TCheckBox *> outras);

private:
    // The customer, representative and loading filters: checked and
    // re-selected when left with another code.
    void ligaFiltroCodigo(TEdit *codigo, const QList<QWidget *> &descricoes, TBitBtn *botao);
    void focaColunaBusca();

    int &m_colunaBusca;
    QString m_codigoEntrada;
};

} // namespace kv
