/*
 * Implements the base response: clearing, loading and copying keep the raw content and the decoded
 * properties in step, and the internal 899 lines are decoded into properties. The base
 * ConteudoToProperty does nothing. So, without an override, LeArquivo and Assign leave the
 * properties as Clear or the copy set them.
 */
#include "counter/tef/TRURoTEFResp.h"

#include "platform/util/Texto.h"

bool TRURoTEFResp::TransacaoAprovada()
{
    // Approval here is only the Sucesso flag; this method does not check it.
    return Sucesso;
}

void TRURoTEFResp::Assign(const TRURoTEFResp &Source)
{
    if (&Source == this)
        return;
    // The totals of the correspondent-banking list are not copied.
    const kv::Decimal totalTitulos = CorrespBancarios.TotalTitulos;
    const kv::Decimal totalNaoPago = CorrespBancarios.TotalTitulosNaoPago;
    // The slicing assignment copies every data member, including Conteudo and the protected
    // m_CNFEnviado, m_ArqBackup and m_NumeroCartao.
    static_cast<TRURoTEFRespDados &>(*this) = static_cast<const TRURoTEFRespDados &>(Source);
    // Puts back the two totals saved before the copy, so this object keeps its own totals.
    CorrespBancarios.TotalTitulos = totalTitulos;
    CorrespBancarios.TotalTitulosNaoPago = totalNaoPago;
    ConteudoToProperty();
}

void TRURoTEFResp::ConteudoToProperty()
{
}

void TRURoTEFResp::ProcessarLinhaAdicional(TRURoTEFLinha *Linha)
{
    if (Linha->Identificacao() != 899)
        return;
    TRURoInformacao *info = Linha->Informacao();
    switch (Linha->Sequencia()) {
    case 1:
        // Only "S", in either case, counts as sent; any other text gives false.
        m_CNFEnviado = info->AsString().toUpper() == QLatin1String("S");
        break;
    case 100:
        Header = info->AsString();
        break;
    case 101:
        ID = info->AsInteger();
        break;
    case 102:
        DocumentoVinculado = info->AsString();
        break;
    case 103:
        // Adds to the running value, so repeated 103 lines add up. LeArquivo clears first, so a
        // fresh load starts from zero.
        ValorTotal = ValorTotal + info->AsValor();
        break;
    case 104:
        Rede = info->AsString();
        break;
    case 105:
        // This match is case-sensitive and needs exactly "True", unlike the 899-001 check.
        ExigeConfirmacao = info->AsString() == QLatin1String("True");
        break;
    case 500:
        IdPagamento = info->AsInteger();
        break;
    case 501:
        IdRespostaFiscal = info->AsInteger();
        break;
    case 502:
        SerialPOS = info->AsString();
        break;
    case 503:
        Estabelecimento = info->AsString();
        break;
    default:
        break;
    }
}

void TRURoTEFResp::Clear()
{
    static_cast<TRURoTEFRespDados &>(*this) = TRURoTEFRespDados();
}

void TRURoTEFResp::LeArquivo(const QString &nomeArquivo)
{
    // The order matters: clear the old properties, read the content, then decode it.
    Clear();
    Conteudo.LeArquivo(nomeArquivo);
    ConteudoToProperty();
}

void TRURoTEFResp::SetCNFEnviado(bool valor)
{
    Conteudo.GravaInformacao(899, 1, valor ? QStringLiteral("S") : QStringLiteral("N"));
    m_CNFEnviado = valor;
}

void TRURoTEFResp::SetArqBackup(const QString &valor)
{
    m_ArqBackup = kv::aparar(valor);
}

void TRURoTEFResp::SetNumeroCartao(const QString &valor)
{
    // Compared against the untrimmed value, so " 123" after "123" is trimmed again and changes
    // nothing.
    if (valor == m_NumeroCartao)
        return;
    m_NumeroCartao = kv::aparar(valor);
    if (m_NumeroCartao.isEmpty())
        return;
    if (BIN.isEmpty()) {
        qsizetype n = 0;
        // Counts the leading digits, up to six. "411111******1234" gives BIN "411111". "4111**"
        // gives "4111" because the rest is masked. A plain "4111" gives no BIN.
        while (n < m_NumeroCartao.size() && n < 6 && m_NumeroCartao.at(n).isDigit())
            ++n;
        // A short leading run is only a BIN when the rest is masked.
        BIN = (n < 6 && !m_NumeroCartao.contains(u'*')) ? QString() : m_NumeroCartao.left(n);
    }
    if (NFCeSAT.UltimosQuatroDigitos.isEmpty()) {
        qsizetype n = 0;
        // Counts the trailing digits, up to four. "****1234" gives "1234". "1234**" gives an empty
        // value, which stays empty and is derived again on the next card number.
        while (n < m_NumeroCartao.size() && n < 4 && m_NumeroCartao.at(m_NumeroCartao.size() - 1 - n).isDigit())
            ++n;
        NFCeSAT.UltimosQuatroDigitos = m_NumeroCartao.right(n);
    }
}
