/*
 * Builds the accumulated sales screen: a toolbar, a filter group with two date pickers, and a grid
 * bound to QueryPai through DsPai with one column per daily figure. The select button closes the
 * query, loads it with the statement and the bound values that SqlVendaAcumulada returns for the
 * chosen period, and reopens it. Clicking a data column's title asks for a text and moves the grid
 * to the first row whose value in that column starts with it, ignoring case. Closing the form
 * closes the query, unregisters the form and frees it.
 */
#include "invoicing/screens/TFormVenAcumulada.h"

#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "invoicing/screens/VendaAcumulada.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/ListasPedido.h"
#include "sales/pricing/FiltrosPreco.h"

// The screen's global instance pointer; the destructor clears it only while it points to the
// object being destroyed.
TFormVenAcumulada *FormVenAcumulada = nullptr;

TFormVenAcumulada::TFormVenAcumulada(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormVenAcumulada"));
    SetCaption(QStringLiteral("Consultar Nota Fiscal"));
    SetKeyPreview(true);
    resize(1000, 560);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                              QStringLiteral("Conteúdo de Ajudas"));
    ToolButton3 = new TToolButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("&Selecionar"));
    ToolBar1->AddSeparator();
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    GroupBoxFiltros = new TGroupBox(this, QStringLiteral("Filtros"));
    GroupBoxFiltros->SetName(QStringLiteral("GroupBoxFiltros"));
    GroupBoxFiltros->SetAlign(alTop);
    GroupBoxFiltros->SetHeight(76);
    auto *data = new TGroupBox(GroupBoxFiltros, QStringLiteral("Data"));
    data->SetName(QStringLiteral("GroupBoxData"));
    data->SetBounds(8, 18, 260, 50);
    Dti = kv::DataEm(data, "Dti", 8, 20);
    Dtf = kv::DataEm(data, "Dtf", 130, 20);

    GroupBoxResultados = new TGroupBox(this, QStringLiteral("Resultados"));
    GroupBoxResultados->SetName(QStringLiteral("GroupBoxResultados"));
    GroupBoxResultados->SetAlign(alClient);
    // The query and its data source are prepared before the grid so the grid can be bound to DsPai
    // when it is created; the column field names match the aliases the statement selects.
    kv::PreparaLista(QueryPai, DsPai, "QueryPai");
    DBGrid2 = kv::GradeLista(GroupBoxResultados, "DBGrid2", DsPai, alClient, 0);
    kv::AdicionaColunas(DBGrid2, {{"demi", "Data", 90},
                                  {"atendido", "Atendido", 90},
                                  {"nao_faturado", "Não Faturado", 100},
                                  {"faturado", "Faturado", 90},
                                  {"custo", "Custo", 90},
                                  {"lucro", "Lucro", 90},
                                  {"bonificado", "Bonificado", 90},
                                  {"cancelado", "Cancelado", 90},
                                  {"devolvido", "Devolvido", 90},
                                  {"corte", "Corte", 90}});

    // The help of this screen lies in the installation's folder.
    Application().SetHelpFile(
        RetornaValor(QStringLiteral("select confdirinst from conf where confempparcod = :0"), CodigoEmpresa).toString()
        + QStringLiteral("/kelvora/Kelvora.hlp"));

    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    ToolButton3->OnClick = [this](TObject *s) { ToolButton3Click(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGrid2->OnTitleClick = [this](TColumn *c) { DBGrid2TitleClick(c); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Key presses are handed to the shared form routine together with DsPai and this form.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsPai, k, nullptr, this); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    OnPaint = [](TObject *) { TrazMensagemFrente(nullptr); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

TFormVenAcumulada::~TFormVenAcumulada()
{
    if (FormVenAcumulada == this)
        FormVenAcumulada = nullptr;
}

void TFormVenAcumulada::FormShow(TObject *)
{
    // IniciaForm runs before the dates and the caption are set, so the values below are the final
    // ones.
    IniciaForm(this, nullptr);
    const QDateTime agora = DataHoraServidor();
    // Both pickers start at the server's current date and time; only the date part is used when
    // the query is built.
    Dti->SetDateTime(agora);
    Dtf->SetDateTime(agora);
    // A Modo of 'E' appends " - Entrada"; any other value appends " - Saida".
    SetCaption(Caption() + (Modo == QLatin1Char('E') ? QStringLiteral(" - Entrada") : QStringLiteral(" - Saida")));
}

void TFormVenAcumulada::ToolButton3Click(TObject *)
{
    // Closed first so that the SQL text and the parameters can be replaced.
    QueryPai.Close();
    const kv::SqlComParametros s = kv::SqlVendaAcumulada(CodigoEmpresa, Dti->Date(), Dtf->Date());
    QueryPai.SQL.SetText(s.texto);
    // Parameters are set by position: SqlVendaAcumulada numbers its placeholders :0, :1, … in the
    // order of its list, so index i fills :i.
    for (int i = 0; i < s.parametros.size(); ++i)
        QueryPai.Params[i].SetValue(s.parametros[i]);
    AbreTabela(&QueryPai);
    // Applied after the table is open, to the fields of the newly opened result.
    kv::FormataValores(QueryPai);
}

void TFormVenAcumulada::DBGrid2TitleClick(TColumn *Column)
{
    // A click outside a column, or on a calculated or lookup column, does nothing: only data
    // fields are searched.
    TField *campo = Column ? Column->Field() : nullptr;
    if (!campo || campo->FieldKind() != fkData)
        return;
    QString texto;
    // Cancelling the prompt ends the search without a message.
    if (!kv::PerguntaTexto(QStringLiteral("Busca de NF"),
                           QStringLiteral("Informe (o/a) ") + Column->Title()->Caption() + QStringLiteral("."), texto))
        return;
    // The search is case-insensitive and by prefix. For example, typing "0" in the Data column,
    // whose text is dd/mm/yyyy, finds the first day from 01 to 09. When no row matches, the
    // message is shown and the grid does not move.
    if (!QueryPai.Locate(campo->FieldName(), texto, loCaseInsensitive | loPartialKey))
        Mensagem(QStringLiteral("NF não encontrada."), 8);
}

void TFormVenAcumulada::FormClose(TObject *, TCloseAction &Action)
{
    QueryPai.Close();
    // caFree frees the form after closing; the destructor then clears the global pointer.
    RegistraFormFechado(this);
    Action = caFree;
}
