/*
 * Builds the receivable title maintenance window on the generic CRUD form. The constructor creates
 * a TLancamentoReceber, which holds the title's data and its saving, and a TFrameTituloReceber,
 * which edits it. Toolbar buttons call thin methods that hand each action to the frame or to the
 * entry object, and CriarDataSource gives the CRUD base the title's data source. FormCRecebCad is
 * a global pointer that the destructor clears only when it refers to this window.
 */
#include "finance/receivables/TFormCRecebCad.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/RotinasCompartilhadas.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/TControleCRUD.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/LancamentoReceber.h"
#include "finance/receivables/TFrameTituloReceber.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormCRecebCad *FormCRecebCad = nullptr;

TFormCRecebCad::TFormCRecebCad(QWidget *parent) : TFormCRUD(parent)
{
    SetName(QStringLiteral("FormCRecebCad"));
    SetKeyPreview(true);
    resize(1000, 620);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("CONTAS A RECEBER [v15.03.13.01]"));
    // Created before the frame, which receives it.
    Lancamento = new TLancamentoReceber(this);
    // Edited titles keep their documents in step; the customer's term is not
    // checked here.
    Lancamento->ManterDocumentos = true;
    Cadastro = new TFrameTituloReceber(this, Lancamento);
    Cadastro->SetAlign(alClient);
    // The frame does not ask about due dates already past.
    Cadastro->PerguntaVencimentoPassado = false;
    // Listing and copying are not offered here.
    for (TToolButton *b : {tbListagem, tbCopiar})
        b->SetEnabled(false);
    tbNovo->OnClick = [this](TObject *) { Novo(); };
    tbAlterar->OnClick = [this](TObject *) { Alterar(); };
    tbGravar->OnClick = [this](TObject *) { Gravar(); };
    tbExcluir->OnClick = [this](TObject *) { Excluir(); };
    tbBuscar->OnClick = [this](TObject *) { Buscar(); };
    tbImprimir->OnClick = [this](TObject *) { Imprimir(); };
    // The handler already assigned runs before FormShow.
    OnShow = [this, antes = OnShow](TObject *s) {
        antes(s);
        FormShow(s);
    };
}

TFormCRecebCad::~TFormCRecebCad()
{
    // Another window may hold the global pointer, so it is cleared only when it points at this
    // one.
    if (FormCRecebCad == this)
        FormCRecebCad = nullptr;
}

TDataSource *TFormCRecebCad::CriarDataSource()
{
    return &Lancamento->Titulo->DsCPR;
}

void TFormCRecebCad::FormShow(TObject *)
{
    SetCaption(QStringLiteral("Manutenção de Contas A Receber"));
    PanelTitulo->SetCaption(QStringLiteral("CONTAS A RECEBER [v15.03.13.01]"));
    Cadastro->Estado();
}

void TFormCRecebCad::Novo()
{
    Cadastro->Novo();
}

void TFormCRecebCad::Alterar()
{
    kv::ComAviso([&] {
        Lancamento->Titulo->QCPR.Edit();
    });
}

void TFormCRecebCad::Gravar()
{
    // Every branch closes the wait window. EAbort closes it without a message; other exceptions
    // are shown with code 4.
    Aguarde(2);
    try {
        // The focused control is handed to the frame before saving, so a value still being typed
        // there is dealt with first.
        Cadastro->ConfereCodigoFocado(focusWidget());
        Lancamento->Gravar();
        FechaAguarde();
    } catch (const EAbort &) {
        FechaAguarde();
    } catch (const Exception &e) {
        FechaAguarde();
        Mensagem(e.Message(), 4);
    }
}

void TFormCRecebCad::Excluir()
{
    Cadastro->Excluir();
}

void TFormCRecebCad::Buscar()
{
    // Lists titles of the current company only, of kinds CRC, CRO and CRV, whose instalments are
    // not marked X. Titles are matched by cprcod as text and listed newest code first. The
    // document number shows as number-instalment when an instalment is set.
    const bool escolheu = Pesquisa(
        QStringLiteral("select distinct cprcod,cprempparcod,cast(cprdocnum||case when coalesce(cprpgparc,'')='' then '' "
                       "else cast('-'||coalesce(cprpgparc,'') as varchar) end as varchar(20)) as cprdocnum,"
                       "cprdocserie,cprdlan,cprparcod,pardes as Razao,parfan as fantasia,round(cprvt,2) as "
                       "Valor_total,round(cprpgv,2) as Valor_parcela,cprpgdvenc,cprpgnn as NossoNumero,cast(cprobs "
                       "as varchar(250)) as cprobs,cpr_notafiscal from cpr join par on cprparcod = parcod and cprtipo "
                       "in ('CRC','CRO','CRV') join cprpg on cprcod = cprpgcprcod and cprpgcprempparcod = "
                       "cprempparcod and cprpgsta <>'X' where cprempparcod = ")
            + QString::number(CodigoEmpresa)
            + QStringLiteral(" and cast(cprcod as varchar(254)) like :0 order by  cprcod desc"),
        &Lancamento->Titulo->DsCPR, Cadastro->DBEditPar, true);
    // On a choice, the title is reopened by the code and company read from the title's query.
    if (escolheu) {
        TDataSet *t = &Lancamento->Titulo->QCPR;
        Lancamento->Abre(t->FieldByName(QStringLiteral("cprcod"))->AsInteger(),
                         t->FieldByName(QStringLiteral("cprempparcod"))->AsInteger());
    }
}

void TFormCRecebCad::Imprimir()
{
    // The button stays off while the report runs.
    tbImprimir->SetEnabled(false);
    Cadastro->Imprime(QStringLiteral("Conta.RAV"), {}, {});
    tbImprimir->SetEnabled(true);
}

void TFormCRecebCad::Desistir()
{
    // A false answer from Desiste closes the window.
    if (!Cadastro->Desiste())
        Close();
}
