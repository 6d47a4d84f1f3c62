// The goods entry screen's items, expenses and payment-condition tabs: their
// panels and the events of their controls; the rest is in TFormNF.cpp.

#include "purchasing/entry/TFormNF.h"

#include "core/ComponentesDiversos.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/PainelEdits.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TPainelGRID.h"
#include "core/TRegistroWindows.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "purchasing/entry/CabecalhoEntrada.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/CustoItemEntrada.h"
#include "purchasing/entry/DespesasEntrada.h"
#include "purchasing/entry/ExclusaoEntrada.h"
#include "purchasing/entry/GravacaoEntrada.h"
#include "purchasing/entry/ImportacaoXMLEntrada.h"
#include "purchasing/entry/ItensEntrada.h"
#include "purchasing/entry/PagarEntrada.h"
#include "purchasing/entry/RegrasOperacaoEntrada.h"
#include "purchasing/entry/TFormAtuEntr.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"
#include "shell/ModeloConfig.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QButtonGroup>
#include <QProgressBar>
#include <QRadioButton>
#include <QTextCursor>
#include <QVariantList>

// --- items tab

void TFormNF::painelDasEdits()
{
    kv::LeEditsPainel(m_painel, m_itens->Painel);
    m_itens->ModoBusca = bbPro->Caption();
}

void TFormNF::editsDoPainel()
{
    kv::MostraPainel(m_painel, m_itens->Painel);
}

void TFormNF::focaItem(kv::CampoItemEntrada campo)
{
    using C = kv::CampoItemEntrada;
    QWidget *alvo = nullptr;
    switch (campo) {
    case C::ProCod: alvo = EditProCod; break;
    case C::Qtde: alvo = EditQtde; break;
    case C::QtdePend: alvo = EditQtdePend; break;
    case C::Mult: alvo = EditMult; break;
    case C::VlTotal: alvo = EditVlTotal; break;
    case C::Desc: alvo = EditDesc; break;
    case C::CFOP: alvo = EditCFOP; break;
    case C::CST: alvo = EditCST; break;
    case C::Parceiro:
        PageControl1->SetActivePage(TabNotas);
        alvo = EditCNPJ;
        break;
    case C::Pedido:
        PageControl1->SetActivePage(TabNotas);
        alvo = DBEditPedido;
        break;
    case C::Nenhum: break;
    }
    if (alvo)
        kv::FocaSePossivel(alvo);
}

void TFormNF::itens(const std::function<void()> &passo)
{
    painelDasEdits();
    m_itens->Foco = kv::CampoItemEntrada::Nenhum;
    try {
        passo();
    } catch (const kv::ERecusaItemEntrada &e) {
        m_itens->Foco = e.Campo();
        if (!e.message().isEmpty())
            Mensagem(e.message(), 4);
    } catch (const EAbort &) {
        // Said already.
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
    editsDoPainel();
    mostraTotaisItens();
    mostraValidacao();
    focaItem(m_itens->Foco);
}

void TFormNF::LimpaPainel()
{
    m_itens->Painel.Limpa(m_itens->Ajuste());
    editsDoPainel();
}

void TFormNF::bbProClick(TObject *)
{
    const QString atual = bbPro->Caption();
    bbPro->SetCaption(atual == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : atual == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                       : QStringLiteral("Pro."));
    m_itens->ModoBusca = bbPro->Caption();
}

void TFormNF::EditProCodKeyPress(TObject *, QChar &Key)
{
    if (Key == QLatin1Char(' ')) {
        Key = QChar();
        bbBuscaPro->Click();
        return;
    }
    if (bbPro->Caption() == QLatin1String("Pro.") && !Key.isDigit() && Key != QChar(8) && Key != QChar(13)
        && Key != QLatin1Char(','))
        Key = QChar();
}

void TFormNF::EditProCodExit(TObject *Sender)
{
    SaiCampo(Sender);
    // An empty code looks for nothing: leaving it asks for no partner.
    if (!Inserindo() || (EditProCod->Text().trimmed().isEmpty() && m_produtoEntrada.isEmpty()))
        return;
    if (Parceiro() <= 0) {
        EditProCod->Clear();
        Mensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), 4);
        focaItem(kv::CampoItemEntrada::Parceiro);
        return;
    }
    if (kv::DocumentoSemZeros(EditProCod->Text()) == m_produtoEntrada) {
        EditProDes->SetText(m_descricaoEntrada);
        return;
    }
    itens([this] {
        if (m_itens->LocalizaProduto())
            m_itens->ProdutoEscolhido();
    });
}

void TFormNF::bbBuscaProClick(TObject *)
{
    if (Parceiro() <= 0) {
        EditProCod->Clear();
        Mensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."), 4);
        focaItem(kv::CampoItemEntrada::Parceiro);
        return;
    }
    itens([this] {
        if (m_itens->BuscaProduto())
            m_itens->ProdutoEscolhido();
    });
    m_produtoEntrada = kv::DocumentoSemZeros(EditProCod->Text());
}

void TFormNF::EditVlTotalExit(TObject *Sender)
{
    SaiCampo(Sender);
    if (!Inserindo() || EditProCod->Text().trimmed().isEmpty())
        return;
    itens([this] { m_itens->SaiValorTotal(); });
}

void TFormNF::AdicionaItem()
{
    itens([this] { m_itens->AdicionaItem(); });
}

// Leaving the item panel empties it. A line typed there and not yet added
// is never dropped unseen: it is added as Enter adds it, or what it lacks
// is said ("Informe a CST do ICMS!") and the panel keeps what was typed.
void TFormNF::GroupItemExit(TObject *)
{
    if (!Inserindo())
        return;
    if (EditProCod->Text().trimmed().isEmpty()) {
        LimpaPainel();
        return;
    }
    // Added, the focus goes where the user took it, not back to the panel.
    itens([this] {
        if (m_itens->AdicionaItem())
            m_itens->Foco = kv::CampoItemEntrada::Nenhum;
    });
}

void TFormNF::DBGridItensDblClick(TObject *)
{
    if (!Inserindo() || !PossuiItens() || QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->IsNull())
        return;
    EditProCod->SetText(QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->AsString());
    EditUVECod->SetText(QueryNFI.FieldByName(QStringLiteral("nfiuvecod"))->AsString());
    m_produtoEntrada.clear();
    itens([this] {
        if (m_itens->LocalizaProduto())
            m_itens->ProdutoEscolhido();
    });
}

void TFormNF::bbValidarClick(TObject *)
{
    try {
        m_itens->ValidaEntradaPedido(&QueryCPRPG);
    } catch (const EAbort &) {
        // The list says why.
    }
    mostraValidacao();
}

// --- expenses tab

void TFormNF::despesas(const std::function<void()> &passo)
{
    kv::PassoPainelDespesa(*m_despesas, m_painelDespesa, passo);
    mostraTotalDespesas();
}

void TFormNF::DespesaExit(TObject *Sender)
{
    SaiCampo(Sender);
    if (Inserindo())
        despesas([this] { m_despesas->SaiCampo(); });
}

void TFormNF::EditDespVencKeyPress(TObject *, QChar &Key)
{
    if (Key != QChar(13)) {
        SoNumero(Key);
        return;
    }
    Key = QChar();
    if (!Inserindo())
        return;
    if (Operacao().codigo <= 0) {
        Mensagem(QStringLiteral("Informe a operação da nota fiscal de compra."), 4);
        return;
    }
    despesas([this] { m_despesas->LancaDespesa(); });
}

void TFormNF::DBGridDespesasDblClick(TObject *)
{
    if (!Inserindo() || !QueryNFOD.Active() || QueryNFOD.IsEmpty())
        return;
    kv::ChavesDaDespesa(QueryNFOD, m_painelDespesa);
    despesas([this] { m_despesas->SaiCampo(); });
}

void TFormNF::LimpaPainelDespesa()
{
    for (const auto &[edit, campo] : m_painelDespesa)
        edit->Clear();
}

// --- payment conditions

void TFormNF::focaParcela(kv::CampoParcelaEntrada campo)
{
    using C = kv::CampoParcelaEntrada;
    QWidget *alvo = campo == C::Parcela    ? static_cast<QWidget *>(EditParcela)
                    : campo == C::Cobranca ? static_cast<QWidget *>(EditTC)
                    : campo == C::Valor    ? static_cast<QWidget *>(EditParcValor)
                    : campo == C::Vencimento ? static_cast<QWidget *>(EditParcVenc)
                                             : nullptr;
    if (alvo)
        kv::FocaSePossivel(alvo);
}

void TFormNF::IncluiCondicoes()
{
    if (!Inserindo() || !m_painelParcelas)
        return;
    kv::PainelParcelaEntrada &p = m_parcelas->Painel;
    p = {EditParcela->Text(), EditTC->Text(), EditParcValor->Text(), EditParcVenc->Text()};
    bool valida = false;
    try {
        valida = m_parcelas->ValidaParcela(Operacao(), DataHoraServidor().date());
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
    EditParcValor->SetText(p.Valor);
    EditParcVenc->SetText(p.Vencimento);
    if (!valida) {
        focaParcela(m_parcelas->Foco);
        return;
    }
    m_painelParcelas->GravarLinha();
}

void TFormNF::LimpaCondicoes()
{
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{EditParcela, EditTC, EditTCDes, EditParcValor,
                                                                 EditParcVenc})
        e->Clear();
}
