/*
 * Lets the user edit the real cost (estcre) of the current company's products. tbSelecionarClick
 * loads Query1 once. Edits stay as cached updates and are written through UpdateSQL1's ModifySQL
 * when Grava calls GravaDados. m_alterando holds the mode: tbAlterarClick unlocks the cost column
 * and swaps the toolbar, and consulta restores read-only browsing. Esc during editing and closing
 * the screen both ask what to do with the pending costs.
 */
#include "sales/pricing/TFormAtuCReal.h"

#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Graphics.h"

TFormAtuCReal *FormAtuCReal = nullptr;

namespace {

const int kAjudaCustoReal = 108;

} // namespace

TFormAtuCReal::TFormAtuCReal(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAtuCReal"));
    SetCaption(QStringLiteral("Atualizar Custo Real"));
    SetKeyPreview(true);
    resize(760, 520);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbAlterar = new TToolButton(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecio&nar"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    tbAlterar->SetEnabled(false);
    tbGravar->SetEnabled(false);

    Query1.SetName(QStringLiteral("Query1"));
    Query1.SetDatabase(vuzov);
    Query1.SetCachedUpdates(true);
    // Parameter 0 is the company, set in tbSelecionarClick. The description joins segment, brand
    // and subsegment names with spaces, is cast to 254 characters, and orders the list.
    Query1.SQL.SetText(QStringLiteral(
        "select estprocod,Cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as descrição,proref,estcre from "
        "est join pro on estprocod=procod and estempparcod=:0 join seg on segcod=prosegcod join marcas on "
        "marcascod=promarcascod join sseg on ssegcod=prossegcod order by descrição"));
    // Only the current company's row of each product; the company is a
    // whole number of the session, never typed text.
    UpdateSQL1.ModifySQL.SetText(QStringLiteral("update est set estcre = :estcre where estprocod = :OLD_estprocod "
                                                "and estempparcod = ") +
                                 QString::number(CodigoEmpresa));
    // Query1's cached edits reach the database through this update object.
    Query1.SetUpdateObject(&UpdateSQL1);
    DataSource1.SetDataSet(&Query1);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    // The grid starts read-only; only tbAlterarClick opens it, and then only column 3 (estcre).
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DataSource1);
    const struct {
        const char *campo, *titulo;
        int largura;
    } colunas[] = {{"estprocod", "Código", 70},
                   {"descrição", "Descrição", 380},
                   {"proref", "Referência", 110},
                   {"estcre", "Custo Real", 100}};
    for (const auto &c : colunas) {
        TColumn *coluna = DBGrid1->AddColumn(QString::fromUtf8(c.campo));
        coluna->Title()->SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
        coluna->SetReadOnly(true);
    }
    DBGrid1->Columns(3)->SetColor(clInfoBk);

    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnCloseQuery = [this](TObject *s, bool &pode) { FormCloseQuery(s, pode); };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *) { Grava(); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(kAjudaCustoReal); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    // EnterGrade handles grid key presses only in editing mode.
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) {
        if (m_alterando)
            EnterGrade(DBGrid1, k);
    };
}

TFormAtuCReal::~TFormAtuCReal()
{
    if (FormAtuCReal == this)
        FormAtuCReal = nullptr;
}

void TFormAtuCReal::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // The login is appended once; the " - [" check stops repeated showings from stacking it. A
    // login "op1" gives "Atualizar Custo Real - [OP1]".
    if (!Caption().contains(QStringLiteral(" - [")))
        SetCaption(Caption() + QStringLiteral(" - [") + LoginUsuario.toUpper() + QStringLiteral("]"));
    kv::MostraTextoEstado(this, QStringLiteral("Consultando"), false);
}

void TFormAtuCReal::tbSelecionarClick(TObject *)
{
    // The query is closed so the company parameter is applied on reopen. Altering is offered only
    // when rows came back.
    Query1.Close();
    Query1.Params[0].SetAsInteger(CodigoEmpresa);
    AbreTabela(&Query1);
    tbAlterar->SetEnabled(!Query1.IsEmpty());
    // The list is chosen once per opening of the screen.
    tbSelecionar->SetEnabled(false);
}

void TFormAtuCReal::tbAlterarClick(TObject *)
{
    // Editing mode: only Gravar stays available, Sair is disabled, and the cursor moves to the
    // cost column.
    m_alterando = true;
    tbAlterar->SetEnabled(false);
    tbSelecionar->SetEnabled(false);
    tbSair->SetEnabled(false);
    tbGravar->SetEnabled(true);
    kv::MostraTextoEstado(this, QStringLiteral("Alterando"), false);
    DBGrid1->SetReadOnly(false);
    DBGrid1->Columns(3)->SetReadOnly(false);
    DBGrid1->Columns(3)->SetColor(clWhite);
    DBGrid1->SetSelectedIndex(3);
    DBGrid1->SetFocus();
}

void TFormAtuCReal::consulta()
{
    m_alterando = false;
    tbGravar->SetEnabled(false);
    // Alterar comes back only if the list is open and has rows.
    tbAlterar->SetEnabled(Query1.Active() && !Query1.IsEmpty());
    tbSair->SetEnabled(true);
    kv::MostraTextoEstado(this, QStringLiteral("Consultando"), false);
    DBGrid1->SetReadOnly(true);
    DBGrid1->Columns(3)->SetReadOnly(true);
    DBGrid1->Columns(3)->SetColor(clInfoBk);
}

bool TFormAtuCReal::Grava()
{
    // The cell being edited is posted into the cache before the write, or its value would be lost.
    Query1.CheckBrowseMode();
    try {
        GravaDados(&DataSource1);
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        // Rolled back; the typed costs stay pending for another save.
        Mensagem(e.Message(), 4);
        return false;
    }
    // The screen returns to browsing only after a successful write.
    consulta();
    return true;
}

void TFormAtuCReal::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    if (Key == VK_F1) {
        Application().HelpContext(kAjudaCustoReal);
        return;
    }
    // Esc falls through to the base form when not editing, and so does every non-F1 key.
    if (Key != VK_ESCAPE || !m_alterando) {
        TFormBase::FormKeyDown(Sender, Key, Shift);
        return;
    }
    // Zeroing the key keeps the base form or grid from also acting on this Esc.
    Key = 0;
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != 6)
        return;
    // Cancel drops the row in edit, CancelUpdates drops every cached cost, and the reopen reloads
    // the stored values.
    Query1.Cancel();
    Query1.CancelUpdates();
    Query1.Close();
    AbreTabela(&Query1);
    consulta();
}

void TFormAtuCReal::FormCloseQuery(TObject *, bool &CanClose)
{
    // Outside editing mode closing is never questioned.
    if (!m_alterando)
        return;
    // Answer 6 closes only if Grava succeeded, 7 discards the cached costs and closes, and any
    // other answer keeps the screen open.
    switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
    case 6:
        CanClose = Grava();
        break;
    case 7:
        Query1.Cancel();
        Query1.CancelUpdates();
        break;
    default:
        CanClose = false;
    }
}

void TFormAtuCReal::DBGrid1TitleClick(TColumn *Column)
{
    LocalizaNaColuna(Column, QStringLiteral("Busca de Produtos"), Column->Title()->Caption(),
                     QStringLiteral("Produto não encontrado."));
}
