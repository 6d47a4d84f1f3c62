/*
 * Builds the group analysis window in code and fills it from one query. CarregaGrupoCliente finds
 * the customer's group, asks whether the server can compute interest, and opens QueryExt over the
 * open, overdue documents of every customer of that group; the edits, the grid and the proposed
 * block observation all read that query. The order screen calls CarregaGrupoCliente, checks
 * TemPendencias and only then shows the window modally. The block button writes the block to every
 * customer of the group and sets ClientesBloqueados, which the caller reads after the window
 * closes.
 */
#include "sales/counter_order/TFormInfoGrupoCliente.h"

#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "sales/counter_order/ExtratoCliente.h"

#include <QVariantList>

TFormInfoGrupoCliente *FormInfoGrupoCliente = nullptr;

namespace tforminfogrupocliente {

// clibloqobs holds at most this many characters.
constexpr int kTamanhoObservacao = 250;

// Puts a caption at y 4 and a read-only data edit at y 20, both at x with the same width, bound to
// one column of fonte.
TDBEdit *campo(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const char *titulo, int x,
               int largura)
{
    auto *rotulo = new TLabel(pai, QString::fromUtf8(titulo));
    rotulo->SetBounds(x, 4, largura, 15);
    auto *e = new TDBEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, 20, largura, 22);
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(coluna));
    e->SetReadOnly(true);
    return e;
}

} // namespace tforminfogrupocliente

namespace kv {

TColor CorClienteGrupo(const QString &bloqueado)
{
    // Only 'S' after trimming marks a blocked customer; empty, null or any other value draws in
    // clBlack.
    return bloqueado.trimmed() == QLatin1String("S") ? TColor(255) : clBlack;
}

} // namespace kv

TFormInfoGrupoCliente::TFormInfoGrupoCliente(QWidget *parent) : TFormBase(parent)
{
    using namespace tforminfogrupocliente;
    SetName(QStringLiteral("FormInfoGrupoCliente"));
    SetCaption(QStringLiteral("Análise do Cliente"));
    resize(900, 560);

    PanelTitulo = new TPanel(this, QStringLiteral("INFORMAÇÕES DE GRUPO DE CLIENTE[v16.11.21.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(30);
    // BarraPadrao receives the addresses of tbAjuda and tbSair; their click handlers are assigned
    // further down, so both must be set by it.
    ToolBar1 = kv::BarraPadrao(this, {{&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}}, 53, 36);

    auto *dados = new TPanel(this);
    dados->SetName(QStringLiteral("PanelDados"));
    dados->SetAlign(alClient);
    // No statement here: CarregaGrupoCliente sets the SQL and opens QueryExt.
    QueryExt.SetName(QStringLiteral("QueryExt"));
    QueryExt.SetDatabase(vuzov);
    DsExt.SetDataSet(&QueryExt);
    // The edits follow the grid's current row: the group columns are equal on every row, while the
    // purchase, delay and overdue figures belong to that row's customer.
    DBEditCodigo = campo(dados, &DsExt, "DBEditCodigo", "cg_codigo", "Código", 8, 60);
    DBEditGrupo = campo(dados, &DsExt, "DBEditGrupo", "cg_descricao", "Grupo", 72, 240);
    DBEditPrimCompra = campo(dados, &DsExt, "DBEditPrimCompra", "clidpcomp", "Prim.Compra", 316, 90);
    DBEditUltCompra = campo(dados, &DsExt, "DBEditUltCompra", "cliducomp", "Ult.Compra", 410, 90);
    DBEditMaiorCompra = campo(dados, &DsExt, "DBEditMaiorCompra", "maior_compra", "Maior.Compra", 504, 100);
    DBEditMaiorAtraso = campo(dados, &DsExt, "DBEditMaiorAtraso", "maior_atraso", "Maior.Atraso", 608, 90);
    DBEditVencido = campo(dados, &DsExt, "DBEditVencido", "vencido", "Vencido", 702, 100);

    auto *titulos = new TLabel(dados, QStringLiteral("Títulos Abertos"));
    titulos->SetBounds(8, 48, 200, 15);
    DBGridRota = new TDBGrid(dados);
    DBGridRota->SetName(QStringLiteral("DBGridRota"));
    DBGridRota->SetBounds(8, 64, 880, 250);
    DBGridRota->SetReadOnly(true);
    DBGridRota->SetDataSource(&DsExt);
    // parcod and pardes come from this form's own select; the other columns come from
    // ColunasExtratoCliente.
    const char *const colunas[][2] = {
        {"parcod", "Cliente"}, {"pardes", "Descrição"}, {"docdvenc", "D.Venc"},  {"docdlan", "D.Lan"},
        {"docsta", "Sta"},     {"tctdoc", "COB"},       {"docv", "Valor"},       {"atraso", "Atraso"},
        {"juros", "Juros"},    {"montante", "Vl+Juros"}, {"clibloq", "Bloqueado"}, {"clibloqobs", "Obs. Bloq."},
        {"docbancod", "Banco"}, {"docag", "Ag"},        {"doccc", "C.Corr"}};
    for (const auto &c : colunas)
        DBGridRota->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    // Each cell reads clibloq of the row being drawn, not of the current row, so every blocked
    // customer's rows get the color whichever row is selected.
    DBGridRota->OnDrawColumnCell = [this](TObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
        const TField *bloq = QueryExt.FindField(QStringLiteral("clibloq"));
        const QString valor = bloq ? QueryExt.ValueAt(DBGridRota->DrawingRecNo(), bloq).toString() : QString();
        DesenhaCelula(DBGridRota, kv::CorClienteGrupo(valor), rect, this, estado, coluna);
    };
    // Hidden until CarregaGrupoCliente finds the server without f_calc_juros.
    LabelJuros = new TLabel(dados, kv::RotinaIndisponivel(QStringLiteral("f_calc_juros")));
    LabelJuros->SetBounds(8, 318, 880, 15);
    LabelJuros->SetVisible(false);

    const char *const textos[] = {"É possível bloquear os cliente desse grupo",
                                  "para evitar a ocorrência de vendas indesejadas", "pelo departamento financeiro"};
    // Three lines, 16 pixels apart, starting at y 340.
    for (int i = 0; i < 3; ++i)
        (new TLabel(dados, QString::fromUtf8(textos[i])))->SetBounds(8, 340 + 16 * i, 400, 15);
    auto *obs = new TLabel(dados, QStringLiteral("Observação de Bloqueio"));
    obs->SetBounds(420, 336, 300, 15);
    memoObsBloq = new TMemo(dados);
    memoObsBloq->SetName(QStringLiteral("memoObsBloq"));
    memoObsBloq->SetBounds(420, 352, 360, 80);
    memoObsBloq->OnEnter = [](TObject *s) { EntraCampo(s); };
    memoObsBloq->OnExit = [](TObject *s) { SaiCampo(s); };
    bbBloquear = new TBitBtn(dados, QStringLiteral("&Bloquear"));
    bbBloquear->SetName(QStringLiteral("bbBloquear"));
    bbBloquear->SetBounds(790, 352, 98, 30);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // The block button runs bbCancelClick.
    bbBloquear->OnClick = [this](TObject *s) { bbCancelClick(s); };

    ClientesBloqueados = false;
    // Read once, for the logged company, when the window is built. Only exactly "S" allows the
    // block: the value is not trimmed here.
    PermiteBloqueio = RetornaValor(QStringLiteral("select confbloqgrupocliente from conf where confempparcod=:0"),
                                   CodigoEmpresa)
                          .toString()
                      == QLatin1String("S");
    bbBloquear->SetEnabled(PermiteBloqueio);
}

TFormInfoGrupoCliente::~TFormInfoGrupoCliente()
{
    if (FormInfoGrupoCliente == this)
        FormInfoGrupoCliente = nullptr;
}

void TFormInfoGrupoCliente::CarregaGrupoCliente(int cliente)
{
    // The group, not the customer, selects the titles below.
    const int grupo = RetornaValor(QStringLiteral("select cli_cg_codigo from cli where cliparcod =:0 "), cliente).toInt();
    const bool juros = kv::JurosDisponiveis();
    // The warning shows only when the interest columns will come back null.
    LabelJuros->SetVisible(!juros);
    // Closed first so the new statement and parameters apply on the next open.
    QueryExt.Close();
    // Parameter :0 is the company, used for the delay threshold, and :1 is the group. A title is
    // listed when its days past due reach the company's confdiasatraso (0 when unset): with 5, a
    // title due 4 days ago is left out and one due 5 days ago is shown. The left join keeps titles
    // without a charge type.
    QueryExt.SQL.SetText(QStringLiteral("select cg_codigo, cg_descricao, par.parcod, par.pardes, ")
                         + kv::ColunasExtratoCliente(juros) + QStringLiteral(R"(
from doc
join cli on cliparcod = docdevparcod
join par on par.parcod = cliparcod
join cliente_grupo on cg_codigo = cli_cg_codigo
left join tc on tccod = doctccod
where cli_cg_codigo = :1
  and docsta in ('AN','LA','DD','DR','RE','EP','PT')
  and current_date - docdvenc >= (select coalesce(confdiasatraso,0) from conf where confempparcod = :0)
order by docdvenc)"));
    QueryExt.ParamByName(QStringLiteral("0"))->SetAsInteger(CodigoEmpresa);
    QueryExt.ParamByName(QStringLiteral("1"))->SetAsInteger(grupo);
    AbreTabela(&QueryExt);
    // Set after the open, when the fields exist; all five columns come back whether interest is
    // available or not, as null numerics in the latter case.
    for (const char *coluna : {"docv", "juros", "montante", "maior_compra", "vencido"})
        QueryExt.FieldByName(QString::fromLatin1(coluna))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The proposed observation is filled only when there are titles, from the first row's group;
    // the user may change it before blocking.
    if (!QueryExt.IsEmpty())
        memoObsBloq->SetText(QStringLiteral("Cliente bloqueado devido à pendência financeira no grupo: \"")
                             + QueryExt.FieldByName(QStringLiteral("cg_codigo"))->AsString() + QStringLiteral(" - ")
                             + QueryExt.FieldByName(QStringLiteral("cg_descricao"))->AsString().trimmed()
                             + QStringLiteral("\""));
}

bool TFormInfoGrupoCliente::TemPendencias() const
{
    // False before the first CarregaGrupoCliente and after the window closes, since FormClose
    // closes the query.
    return QueryExt.Active() && !QueryExt.IsEmpty();
}

void TFormInfoGrupoCliente::FormShow(TObject *)
{
    Mensagem(QStringLiteral("Esse cliente está em um grupo que possui pendências financeiras"), 8);
}

void TFormInfoGrupoCliente::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Closed so the next load starts from an empty query.
    QueryExt.Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormInfoGrupoCliente::bbCancelClick(TObject *)
{
    // Any answer but yes leaves the group as it is and closes with mrCancel; ClientesBloqueados
    // stays false.
    if (Mensagem(QStringLiteral("Tem certeza que deseja bloquear os cliente do grupo?"), 16) != mrYes) {
        SetModalResult(mrCancel);
        return;
    }
    // The group comes from the current row, and every row carries the same cg_codigo because the
    // query filters on one group; with the query closed it is 0. The update below blocks every
    // customer of that group, not only those with listed titles, and cuts the observation to
    // kTamanhoObservacao characters.
    const int grupo = QueryExt.Active() ? QueryExt.FieldByName(QStringLiteral("cg_codigo"))->AsInteger() : 0;
    // The observation column is bounded; a longer text is cut, not refused.
    ExecutaSQL(QStringLiteral("update cli set clibloq = :0, clibloqobs =:1 where cli_cg_codigo =:2"),
               QVariantList{QStringLiteral("S"), memoObsBloq->Text().left(tforminfogrupocliente::kTamanhoObservacao),
                            grupo});
    // Read by the caller after the window closes.
    ClientesBloqueados = true;
    Mensagem(QStringLiteral("Clientes do Grupo bloqueados com sucesso"), 8);
    // mrCancel after a block too: the caller tells the outcome by ClientesBloqueados, not by the
    // modal result.
    SetModalResult(mrCancel);
}
