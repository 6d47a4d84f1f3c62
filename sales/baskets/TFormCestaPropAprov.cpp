/*
 * Lists the pending basket proposals (status P) that the session's user created or last altered.
 * The user marks proposals, sets a quantity to produce for each, and sends the marked ones to
 * approval. QueryCBProp holds the list with cached updates, so marks and quantities stay in its
 * cache and are discarded each time the list is reloaded. Scrolling the list reopens QueryCBPropI
 * with the current proposal's items. Applying collects each marked code with its quantity, asks
 * for confirmation, calls AprovaPropostasCesta, reloads the list and then reports the result.
 */
#include "sales/baskets/TFormCestaPropAprov.h"

#include "core/ComponentesDiversos.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/baskets/AprovacaoCesta.h"
#include "sales/baskets/PropostaCesta.h"

TFormCestaPropAprov *FormCestaPropAprov = nullptr;

namespace {

// "Processando Dados" while the work runs, closed however it ends and before
// any message that follows.
struct ProcessandoCestaPropAprov {
    ProcessandoCestaPropAprov() { Aguarde(2); }
    ~ProcessandoCestaPropAprov() { FechaAguarde(); }
};

} // namespace

TFormCestaPropAprov::TFormCestaPropAprov(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCestaPropAprov"));
    SetCaption(QStringLiteral("Aprovação de Proposta Cesta Básica"));
    SetKeyPreview(true);
    resize(980, 600);
    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Se&lecionar"));
    tbAplicar = new TToolButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("&Aplicar"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    // Cached updates let the computed columns "check" and "qtproduz" be edited and posted locally.
    // SelecionarPropostas drops these edits with CancelUpdates before reopening.
    QueryCBProp.SetName(QStringLiteral("QueryCBProp"));
    QueryCBProp.SetDatabase(vuzov);
    QueryCBProp.SetCachedUpdates(true);
    DsCBProp.SetDataSet(&QueryCBProp);
    auto *propostas = new TGroupBox(this, QStringLiteral("Propostas"));
    propostas->SetAlign(alTop);
    propostas->SetHeight(300);
    DBGridNF = kv::GradeEm(propostas, "DBGridNF", &DsCBProp, 8, 18, 960, 270,
                           {{"check", " "},
                            {"cbpropcod", "Código"},
                            {"dtlan", "Dt.Lan"},
                            {"cbpropdes", "Proposta"},
                            {"qtproduz", "Qt.Produz"},
                            {"cbpropvl", "Valor"},
                            {"percdesc", "%Desc"},
                            {"total", "Vl.Ven"},
                            {"plpgdes", "Pl.Pag"},
                            {"clides", "Cliente"},
                            {"rcades", "Vendedor"}});
    DBGridNF->SetReadOnly(true);
    DBGridNF->Columns(0)->SetWidth(15);
    // The sale value, what the approval settles, stands out.
    DBGridNF->Columns(7)->Font()->SetStyle(fsBold);
    // Runs on every open, so the three money columns always show two decimals with grouping, e.g.
    // 1234.5 shows as 1,234.50.
    QueryCBProp.AfterOpen = [](TDataSet *ds) {
        for (const char *campo : {"cbpropvl", "percdesc", "total"})
            if (TField *f = ds->FindField(QString::fromLatin1(campo)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    kv::PreparaConsultaLeitura(QueryCBPropI, DsCBPropI, "QueryCBPropI",
                               kv::SqlItensProposta());
    auto *itens = new TGroupBox(this, QStringLiteral("Itens"));
    itens->SetAlign(alClient);
    DBGridItens = kv::GradeEm(itens, "DBGridItens", &DsCBPropI, 8, 18, 960, 220,
                              {{"cbpropiprocod", "Cód.Produto"},
                               {"prodes", "Produto"},
                               {"cbpropivl", "Valor"},
                               {"cbpropipercdesc", "%Desc"},
                               {"cbpropivlven", "Vl.Ven"},
                               {"cbpropiqtde", "Qtde"}});

    // An empty list passes proposal code 0, so the item grid is still reopened without reading a
    // field from an empty set.
    QueryCBProp.AfterScroll = [this](TDataSet *d) {
        QueryCBPropI.Close();
        QueryCBPropI.Params[0].SetValue(CodigoEmpresa);
        QueryCBPropI.Params[1].SetAsInteger(d->IsEmpty() ? 0 : d->FieldByName(QStringLiteral("cbpropcod"))->AsInteger());
        AbreTabela(&QueryCBPropI);
    };
    DBGridNF->OnDblClick = [this](TObject *) { AlternaMarca(); };
    DBGridNF->OnTitleClick = [this](TColumn *c) { DBGridNFTitleClick(c); };
    // Only a click in the "Qt.Produz" column asks for a quantity. Clicks in other cells just move
    // the row.
    DBGridNF->OnCellClick = [this](TColumn *c) {
        if (c && c->FieldName() == QLatin1String("qtproduz"))
            PerguntaQuantidade();
    };
    tbSelecionar->OnClick = [this](TObject *) { SelecionarPropostas(); };
    tbAplicar->OnClick = [this](TObject *s) { ToolButton3Click(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(47); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        SelecionarPropostas();
    };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_ESCAPE)
            Close();
        else if (k == VK_F1)
            Application().HelpContext(47);
    };
    // caFree deletes the form after FechaForm, and the destructor then clears the global pointer.
    OnClose = [this](TObject *, TCloseAction &a) {
        FechaForm(this, nullptr);
        a = caFree;
    };
}

TFormCestaPropAprov::~TFormCestaPropAprov()
{
    // The pointer is cleared only while it still refers to this form, so a newer instance kept
    // there stays reachable.
    if (FormCestaPropAprov == this)
        FormCestaPropAprov = nullptr;
}

// "check" starts as a one-character blank that the grid marks with X, and "qtproduz" starts at 0.
// Both parameters take the user, matching either the creator or the last editor. percdesc is the
// discount implied by the sale value: table 200 and sale 170 give round(100 - 85, 2) = 15.00.
QString TFormCestaPropAprov::SQLPropostas()
{
    // A proposal of table value 0 shows no discount instead of failing the list.
    return QStringLiteral(
        "select cast('' as char(1)) as check,\ncbpropaltusuparcod,\ncbpropalthorario,\ncbpropacao,\ncbpropcod,\n"
        "cast(to_char(cbpropcadhorario,'dd/mm/yy') as varchar(10)) as dtlan,\ncbpropdes,\n0 as qtproduz,\n"
        "cbpropsta,\ncbpropcadcli,\ncbpropcadpro,\ncbpropcbprocod,\ncbproplpcod,\ncbpropvl,\n"
        "case when coalesce(cbpropvl,0) = 0 then 0 else round(100-cbpropvlven/cbpropvl*100,2) end as percdesc,\n"
        "cbpropvlven as total,\nplpgdes,\nc.parfan as clides,\nv.parfan as rcades\nfrom cbprop\n"
        "join par v on cbpropcadusuparcod=v.parcod\njoin plpg on cbpropplpgcod=plpgcod\n"
        "left join par c on cbpropcliparcod=c.parcod\n"
        "where cbpropsta='P' and (cbpropcadusuparcod=:0 or cbpropaltusuparcod=:1)\norder by cbpropcod");
}

void TFormCestaPropAprov::SelecionarPropostas()
{
    ProcessandoCestaPropAprov aguarde;
    // Discards unapplied marks and quantities, so a reload always starts with nothing marked.
    QueryCBProp.CancelUpdates();
    QueryCBProp.Close();
    QueryCBProp.SQL.SetText(SQLPropostas());
    QueryCBProp.Params[0].SetValue(FuncionarioUsuario());
    QueryCBProp.Params[1].SetValue(FuncionarioUsuario());
    AbreTabela(&QueryCBProp);
    // Resetting the header to a blank makes the next header click mark every row rather than clear
    // them.
    DBGridNF->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
}

void TFormCestaPropAprov::AlternaMarca()
{
    if (!QueryCBProp.Active() || QueryCBProp.IsEmpty())
        return;
    // The check toggles between "X" and a blank, so double-clicking the same row twice restores
    // it.
    const bool marcada = QueryCBProp.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
    QueryCBProp.Edit();
    QueryCBProp.FieldByName(QStringLiteral("check"))->SetAsString(marcada ? QStringLiteral(" ") : QStringLiteral("X"));
    QueryCBProp.Post();
}

void TFormCestaPropAprov::MarcaTodas()
{
    if (!QueryCBProp.Active())
        return;
    TColumn *c = DBGridNF->Columns(0);
    // The header caption records the last mark applied to all rows. A blank header marks all with
    // "X" and becomes "X"; the next click blanks them all. Toggling single rows does not update
    // it.
    const QString marca = c->Title()->Caption() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X");
    ProcessandoCestaPropAprov aguarde;
    for (QueryCBProp.First(); !QueryCBProp.Eof(); QueryCBProp.Next()) {
        QueryCBProp.Edit();
        QueryCBProp.FieldByName(QStringLiteral("check"))->SetAsString(marca);
        QueryCBProp.Post();
    }
    QueryCBProp.First();
    c->Title()->SetCaption(marca);
}

void TFormCestaPropAprov::DBGridNFTitleClick(TColumn *Column)
{
    if (!Column)
        return;
    if (Column->Index() == 0) {
        MarcaTodas();
        return;
    }
    if (QueryCBProp.Active())
        LocalizaNaColuna(Column, QStringLiteral("Busca"), Column->Title()->Caption(),
                         QStringLiteral("Documento não encontrado."));
}

void TFormCestaPropAprov::PerguntaQuantidade()
{
    if (!QueryCBProp.Active() || QueryCBProp.IsEmpty())
        return;
    // The dialog opens with the row's current quantity, which is 0 on a freshly loaded list.
    QString qtde = QueryCBProp.FieldByName(QStringLiteral("qtproduz"))->AsString();
    if (!kv::PerguntaTexto(QStringLiteral("Produção"), QStringLiteral("Informe a qtde a ser produzida:"), qtde))
        return;
    bool ok = false;
    // Only a positive integer is stored: " 12 " becomes 12. Cancelling, text, 0 or a negative
    // number leave the row unchanged.
    const int q = qtde.trimmed().toInt(&ok);
    if (!ok || q <= 0)
        return;
    QueryCBProp.Edit();
    QueryCBProp.FieldByName(QStringLiteral("qtproduz"))->SetAsInteger(q);
    QueryCBProp.Post();
}

void TFormCestaPropAprov::ToolButton3Click(TObject *)
{
    // Each marked row gives a pair of proposal code and quantity to produce. A marked row with no
    // quantity entered is sent with 0.
    QList<QPair<int, int>> marcadas;
    for (QueryCBProp.First(); QueryCBProp.Active() && !QueryCBProp.Eof(); QueryCBProp.Next())
        if (QueryCBProp.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X"))
            marcadas << qMakePair(QueryCBProp.FieldByName(QStringLiteral("cbpropcod"))->AsInteger(),
                                  QueryCBProp.FieldByName(QStringLiteral("qtproduz"))->AsInteger());
    // The walk leaves the cursor past the last row, so it returns to the first.
    QueryCBProp.First();
    if (marcadas.isEmpty()) {
        Mensagem(QStringLiteral("Marque as propostas."), 8);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja aprovar a(s) proposta(s)?"), 16) != 6)
        return;
    kv::ResultadoAprovacaoCesta r;
    QString erro;
    {
        ProcessandoCestaPropAprov aguarde;
        try {
            r = kv::AprovaPropostasCesta(marcadas);
        } catch (const kv::BaseException &e) {
            erro = e.message();
        }
    }
    // The list is reloaded whether approval failed or not, which also discards every mark and
    // quantity.
    SelecionarPropostas();
    if (!erro.isEmpty()) {
        Mensagem(erro, 4);
        return;
    }
    // The count is shown first. Any per-proposal failures follow in one message, one per line.
    Mensagem(QStringLiteral("Número de propostas aprovadas: ") + QString::number(r.aprovadas), 8);
    if (!r.falhas.isEmpty())
        Mensagem(r.falhas.join(QStringLiteral("\r\n")), 4);
}
