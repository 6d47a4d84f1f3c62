/*
 * Enters the produced quantities of a production order. Carrega reads the order header for the
 * current company and its lines into QueryOPI as cached updates, and sets m_entrando. habilita
 * uses that flag to switch between browsing (Novo, Buscar) and entry (Gravar, with only the
 * produced column editable). Novo picks an open order in TFormCestaEPBusca and loads it for entry.
 * Gravar validates and confirms, then calls kv::EntradaProducaoCesta and reloads the order
 * read-only. Buscar lists produced orders not yet tied to a sale; loading one enables Excluir,
 * which cancels the entry after a stock check.
 */
#include "sales/baskets/TFormCestaEP.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/baskets/OrdemProducaoCesta.h"
#include "sales/baskets/TFormCestaEPBusca.h"

TFormCestaEP *FormCestaEP = nullptr;

TFormCestaEP::TFormCestaEP(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCestaEP"));
    SetCaption(QStringLiteral("Entrada de Produção"));
    // Key preview lets the form's OnKeyDown see Escape before the focused control does.
    SetKeyPreview(true);
    resize(900, 520);

    ToolBar1 = kv::BarraPadrao(this, {{&tbNovo, "tbNovo"}, {&tbGravar, "tbGravar"}, {&tbExcluir, "tbExcluir"},
                                      {&tbBuscar, "tbBuscar"}},
                               80, 36);
    tbExcluir->SetCaption(QStringLiteral("Excluir"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    kv::PainelTituloEm(this, kv::RotinaEntradaProducaoCesta());

    auto *cab = new TGroupBox(this, QStringLiteral("Ordem de Produção"));
    cab->SetAlign(alTop);
    cab->SetHeight(64);
    EditCodigo = kv::LeituraEm(cab, "EditCodigo", "Código", 8, 16, 80);
    EditData = kv::LeituraEm(cab, "EditData", "Dt. Lanc.", 100, 16, 130);
    EditFuncionario = kv::LeituraEm(cab, "EditFuncionario", "Funcionário", 240, 16, 300);

    GroupBoxProdutos = new TGroupBox(this, QStringLiteral("Produtos"));
    GroupBoxProdutos->SetName(QStringLiteral("GroupBoxProdutos"));
    GroupBoxProdutos->SetAlign(alClient);
    QueryOP.SetName(QStringLiteral("QueryOP"));
    QueryOP.SetDatabase(vuzov);
    QueryOP.SQL.SetText(QStringLiteral("select *\nfrom op\nwhere opcod=:0  and opempparcod=:1"));
    DsOP.SetDataSet(&QueryOP);
    QueryOPI.SetName(QStringLiteral("QueryOPI"));
    QueryOPI.SetDatabase(vuzov);
    QueryOPI.SetCachedUpdates(true);
    // The lines are cached, so the typed produced quantities (opiqtdeate) exist only locally until
    // Gravar. uvedes is the lowest-numbered packaging of type 'P'.
    QueryOPI.SQL.SetText(QStringLiteral(
        "select opiopcod, opiprocod, opiqtde, opiqtdeate, cast(prodes as varchar(254)) as prodes, cast((select uvedes "
        "from uve where uveprocod = procod and uvetipo = 'P' order by uvecod limit 1) as varchar(254)) as uvedes "
        "from opi join pro on procod = opiprocod where opiopcod =:0 order by opiprocod"));
    DsOPI.SetDataSet(&QueryOPI);
    DBGridOPI = kv::GradeEm(GroupBoxProdutos, "DBGridOPI", &DsOPI, 8, 18, 860, 360,
                            {{"opiprocod", "Codigo"},
                             {"prodes", "Descrição"},
                             {"uvedes", "Embalagem"},
                             {"opiqtde", "Qtde"},
                             {"opiqtdeate", "Qtde Atendida"}});
    // Leaving a grid column runs the check against the planned quantity for the current row.
    DBGridOPI->OnColExit = [this](TObject *) { ConfereLinha(); };
    // A row chosen through Buscar is always loaded read-only; an empty result leaves the screen as
    // it is.
    QueryOP.AfterScroll = [this](TDataSet *d) {
        if (!d->IsEmpty())
            Carrega(d->FieldByName(QStringLiteral("opcod"))->AsInteger(), false);
    };

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    // Escape closes the form outside entry. During entry it asks first, and when Mensagem returns
    // 6 it reloads code 0, which empties the screen and leaves entry.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k != VK_ESCAPE)
            return;
        if (!m_entrando)
            return Close();
        if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
            Carrega(0, false);
    };
    // caFree frees the form on close; the destructor then clears the global pointer.
    OnClose = [this](TObject *, TCloseAction &a) {
        FechaForm(this, nullptr);
        a = caFree;
    };
    Carrega(0, false);
    // Excluir starts disabled and is enabled only by a choice made in Buscar.
    tbExcluir->SetEnabled(false);
}

TFormCestaEP::~TFormCestaEP()
{
    if (FormCestaEP == this)
        FormCestaEP = nullptr;
}

// Novo and Buscar work only outside entry, and Gravar only inside it. Every grid column except
// opiqtdeate stays read-only.
void TFormCestaEP::habilita()
{
    tbNovo->SetEnabled(!m_entrando);
    tbBuscar->SetEnabled(!m_entrando);
    tbGravar->SetEnabled(m_entrando);
    GroupBoxProdutos->SetEnabled(m_entrando);
    DBGridOPI->SetReadOnly(!m_entrando);
    for (int i = 0; i < DBGridOPI->ColumnCount(); ++i)
        DBGridOPI->Columns(i)->SetReadOnly(!m_entrando || DBGridOPI->Columns(i)->FieldName() != QLatin1String("opiqtdeate"));
}

// Entry needs a positive code. The header row is read only for the current company, and its first
// column 1 proves it was found. A missing row (including code 0) gives an empty list, so value(0)
// is 0 and the screen is cleared.
void TFormCestaEP::Carrega(int opcod, bool entrando)
{
    m_opcod = opcod;
    m_entrando = entrando && opcod > 0;
    const QVariantList op = RetornaValor(QStringLiteral("select 1, opcadhorario, opcadusuparcod, (select pardes from "
                                                        "par where parcod = opcadusuparcod) from op where opcod = :0 "
                                                        "and opempparcod = :1"),
                                         QVariantList{opcod, CodigoEmpresa})
                                .toList();
    // An order of another company opens nothing.
    if (op.value(0).toInt() != 1)
        m_opcod = 0, m_entrando = false;
    EditCodigo->SetText(m_opcod > 0 ? QString::number(m_opcod) : QString());
    EditData->SetText(m_opcod > 0 ? op.value(1).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QString());
    EditFuncionario->SetText(m_opcod > 0 ? op.value(2).toString() + QStringLiteral(" - ") + op.value(3).toString()
                                         : QString());
    QueryOPI.Close();
    QueryOPI.Params[0].SetAsInteger(m_opcod);
    AbreTabela(&QueryOPI);
    habilita();
}

// The check is strict: with 10 planned, typing 12 is refused and 10 is accepted. Focus goes back
// to the grid before Abort.
void TFormCestaEP::ConfereLinha()
{
    if (!m_entrando || !QueryOPI.Active() || QueryOPI.IsEmpty())
        return;
    if (QueryOPI.FieldByName(QStringLiteral("opiqtdeate"))->AsDecimal()
        > QueryOPI.FieldByName(QStringLiteral("opiqtde"))->AsDecimal()) {
        Mensagem(QStringLiteral("A quantidade produzida não pode ser maior que a quantidade que se planejava produzir"),
                 8);
        DBGridOPI->SetFocus();
        Abort();
    }
}

// The chosen code is read before the dialog is deleted. A code of 0 or less loads nothing.
void TFormCestaEP::tbNovoClick(TObject *)
{
    auto *busca = new TFormCestaEPBusca(this);
    busca->ShowModal();
    const int opcod = busca->CodigoEscolhido();
    delete busca;
    if (opcod > 0)
        Carrega(opcod, true);
}

// A pending grid edit is posted first so the last typed value is in the cache when the lines are
// collected.
void TFormCestaEP::tbGravarClick(TObject *)
{
    if (QueryOPI.State() == dsEdit || QueryOPI.State() == dsInsert)
        QueryOPI.Post();
    QList<kv::LinhaOPCesta> produzidas;
    for (QueryOPI.First(); QueryOPI.Active() && !QueryOPI.Eof(); QueryOPI.Next())
        produzidas << kv::LinhaOPCesta{QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger(),
                                       QueryOPI.FieldByName(QStringLiteral("opiqtde"))->AsDecimal(),
                                       QueryOPI.FieldByName(QStringLiteral("opiqtdeate"))->AsDecimal()};
    const QString recusa = kv::RecusaEntradaProducaoCesta(m_opcod, produzidas);
    if (!recusa.isEmpty()) {
        // The message kind depends on the refusal text: one starting with "A quantidade" gets 8,
        // any other gets 4.
        Mensagem(recusa, recusa.startsWith(QLatin1String("A quantidade")) ? 8 : 4);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja efetivar essa ordem de produção?"), 16) != 6)
        return;
    try {
        kv::EntradaProducaoCesta(m_opcod, produzidas);
    } catch (const kv::BaseException &e) {
        // Rolled back: the typed quantities stay, to be entered again.
        Mensagem(QStringLiteral("Ocorreu um erro na gravação dessa Entrada de produção!\r\n") + e.message(), 4);
        return;
    }
    // The entered quantities are now stored, so the cached edits are dropped and the order is
    // reloaded read-only.
    QueryOPI.CancelUpdates();
    const int opcod = m_opcod;
    Carrega(opcod, false);
    Mensagem(QStringLiteral("Entrada de produção gravada com sucesso!"), 8);
}

// Only a loaded order outside entry can be cancelled. Each line's produced quantity must still be
// available in stock, e.g. 5 produced against 3 available refuses and names that product.
void TFormCestaEP::tbExcluirClick(TObject *)
{
    if (m_opcod <= 0 || m_entrando)
        return;
    for (QueryOPI.First(); QueryOPI.Active() && !QueryOPI.Eof(); QueryOPI.Next())
        if (kv::DisponivelEstoqueCesta(QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger())
            < QueryOPI.FieldByName(QStringLiteral("opiqtdeate"))->AsDecimal()) {
            Mensagem(QStringLiteral("A Cesta não pode ser excluída pois não há quantidade em estoque para o produto: ")
                         + QueryOPI.FieldByName(QStringLiteral("prodes"))->AsString(),
                     4);
            return;
        }
    if (Mensagem(QStringLiteral("Deseja realmente cancelar esta entrada de produção?"), 16) != 6)
        return;
    QString recusa;
    try {
        // A returned refusal and a thrown error end the same way: a message, with the screen left
        // as it is.
        recusa = kv::CancelaEntradaProducaoCesta(m_opcod);
    } catch (const kv::BaseException &e) {
        recusa = e.message();
    }
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    Mensagem(QStringLiteral("Entrada de Produção cancelada."), 8);
    // After cancelling, Excluir is disabled and the same order is reloaded read-only.
    tbExcluir->SetEnabled(false);
    Carrega(m_opcod, false);
}

void TFormCestaEP::tbBuscarClick(TObject *)
{
    // Lists the company's orders with status 'PD' that no sales order (pv) points to, searched by
    // the text of the order number, newest first.
    const bool escolheu = PesquisaFiltro(
        QStringLiteral("select opcod,opempparcod as Empresa,cbpropcod as CodProp,cbpropdes as Cesta,        "
                       "coalesce(cbpropclinome,coalesce(c.parfan,c.pardes)) as Cliente,                    v.pardes as "
                       "Vendedor,opcadhorario as Horario,opsta as status                from op join par v       on "
                       "opcadusuparcod = v.parcod left join cbprop on opcbpropcod    = cbpropcod left join par c  on "
                       "cbpropcliparcod= c.parcod left join pv     on opcod          = pvcbopcod and opempparcod= "
                       "pvempparcod where opempparcod = ")
            + QString::number(CodigoEmpresa)
            + QStringLiteral(" and pvcbopcod is null and opsta='PD' and cast(opcod as varchar(30)) like :0 order by "
                             "opcod desc"),
        &DsOP, QStringLiteral("status"), {QStringLiteral("PD")}, {TColor(0x008000)}, nullptr, true, false);
    // Excluir is enabled only when a choice was made and it loaded an order of this company.
    tbExcluir->SetEnabled(escolheu && m_opcod > 0);
}
