// Non-fiscal receipts, linked coupons, managerial reports, readings X and
// Z, detail-memory readings and the printer's tables through the component.
#include "ecf/component/TRURoECF.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/paf/TRURoRFD.h"
#include "platform/util/BaseException.h"
#include "platform/util/Texto.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

namespace {

// Only the date part, in the system locale's short format, is kept. It is used just in log lines,
// so the times of a range never show.
QString dataCurta(const QDateTime &d) { return QLocale::system().toString(d.date(), QLocale::ShortFormat); }

// Pads a COO with zeros to six digits: 42 gives "000042". A longer number is printed whole, never
// cut.
QString cooSeisDigitos(qint64 coo) { return QStringLiteral("%1").arg(coo, 6, 10, QLatin1Char('0')); }

} // namespace

// ---- Non-fiscal receipt ----
void TRURoECF::AbreNaoFiscal(const QString &cpfCnpj, const QString &nome, const QString &endereco)
{
    comandoLog(QStringLiteral("AbreNaoFiscal( ") + cpfCnpj + u',' + nome + u',' + endereco + QStringLiteral(" )"));
    // The serial-number cache is emptied before the checks, as in the other opening commands here.
    NumSerieCache.clear();
    // Both checks run before the before-hook and before anything is sent to the printer.
    verificaAAC();
    verificaRFD();
    if (OnAntesAbreNaoFiscal)
        OnAntesAbreNaoFiscal(cpfCnpj, nome, endereco);
    // quadro runs the printer command with the operation's error hook. The copy, the fiscal-detail
    // record and the after-hook below are reached only when quadro returns normally.
    quadro([&] { m_ecf->AbreNaoFiscal(cpfCnpj, nome, endereco); }, OnErrorAbreNaoFiscal);
    if (MemoAssigned()) {
        const QString op = QStringLiteral("abrenaofiscal");
        memoCabecalho(op);
        // A blank document adds nothing. Otherwise it is cut to MemoColunas characters and
        // followed by a rule.
        if (!cpfCnpj.trimmed().isEmpty())
            memoAdicionaLinhas(QStringLiteral("CPF/CNPJ Consumidor: ") + cpfCnpj.left(MemoColunas)
                                   + QStringLiteral("\r\n<hr>"),
                               op);
        memoTitulo(QStringLiteral("CUPOM NAO FISCAL"), op);
    }
    // The fiscal-detail file records a document of kind "CN" for the opened receipt.
    if (rfdAtivo())
        m_rfd->Documento(QStringLiteral("CN"));
    if (OnDepoisAbreNaoFiscal)
        OnDepoisAbreNaoFiscal(cpfCnpj, nome, endereco);
}

void TRURoECF::RegistraItemNaoFiscal(const QString &codCNF, const kv::Decimal &valor, const QString &obs)
{
    const QString codigo = codCNF.trimmed();
    // The value is rounded to cents, half to even, before logging, sending and the copy: 10.125
    // gives 10.12 and 10.135 gives 10.14.
    const kv::Decimal v = valor.round(2, kv::Rounding::HalfEven);
    const QString nota = kv::apararDireita(obs);
    comandoLog(QStringLiteral("RegistraItemNaoFiscal( ") + codigo + QStringLiteral(" , ") + NumeroGeralECF(v)
               + QStringLiteral(" , ") + nota + QStringLiteral(" )"));
    // The receipt kind is looked up by its trimmed index, so an unknown index raises before the
    // printer is reached. Its description labels the copy's line.
    const TRURoECFComprovanteNaoFiscal *cnf = AchaCNFIndice(codigo);
    if (!cnf)
        throw ERURoECFErro(QStringLiteral("Comprovante não fiscal: %1 inválido").arg(codigo));
    const QString descricao = cnf->Descricao;
    // This call is sent without quadro and without hooks. A printer error goes straight to the
    // caller and skips the AAC update and the copy.
    m_ecf->RegistraItemNaoFiscal(codigo, v, codifica(nota));
    atualizaGTAAC();
    if (MemoAssigned()) {
        // MemoItens numbers the copy's lines, zero-padded to three digits: the seventh item shows
        // "007".
        ++MemoItens;
        QString linha = QStringLiteral("<table width=100%><tr><td align=left>")
                        + QStringLiteral("%1").arg(MemoItens, 3, 10, QLatin1Char('0'))
                        + QStringLiteral("</td><td align=left>") + descricao + QStringLiteral("</td><td align=right>")
                        + v.format(u"#,###,##0.00") + QStringLiteral("</td></tr></table>");
        // A non-blank note goes under the item line, after a line break.
        if (!nota.trimmed().isEmpty())
            linha += QStringLiteral("\r\n") + nota;
        memoAdicionaLinhas(linha, MemoOperacao);
    }
}

void TRURoECF::SubtotalizaNaoFiscal(const kv::Decimal &descontoAcrescimo, const QString &mensagemRodape)
{
    // preparaSubtotal yields the value used by the hooks, the printer and the copy. The printer is
    // sent the member MensagemRodape, while the hooks receive the argument.
    const kv::Decimal valor = preparaSubtotal(QStringLiteral("SubtotalizaNaoFiscal"), descontoAcrescimo, mensagemRodape);
    if (OnAntesSubtotalizaNaoFiscal)
        OnAntesSubtotalizaNaoFiscal(valor, mensagemRodape);
    quadro([&] { m_ecf->SubtotalizaNaoFiscal(valor, codifica(MensagemRodape)); }, OnErrorSubtotalizaNaoFiscal);
    // Only a positive value updates the AAC total; zero or a negative value leaves it as it was.
    if (valor > kv::Decimal())
        atualizaGTAAC();
    if (MemoAssigned())
        memoSubtotal(valor, QStringLiteral("subtotalizanaofiscal"));
    if (OnDepoisSubtotalizaNaoFiscal)
        OnDepoisSubtotalizaNaoFiscal(valor, mensagemRodape);
}

void TRURoECF::EfetuaPagamentoNaoFiscal(const QString &codFormaPagto, const kv::Decimal &valor,
                                        const QString &observacao, bool imprimeVinculado)
{
    const QString codigo = codFormaPagto.trimmed();
    // The note is right-trimmed and stripped of CR and LF, so a note of several lines reaches the
    // log, printer, copy and hooks as one line.
    QString obs = kv::apararDireita(observacao);
    obs.remove(u'\r');
    obs.remove(u'\n');
    const kv::Decimal v = valor.round(2, kv::Rounding::HalfEven);
    comandoLog(QStringLiteral("EfetuaPagamentoNaoFiscal( ") + codigo + QStringLiteral(" , ") + NumeroGeralECF(v)
               + QStringLiteral(" , ") + obs + QStringLiteral(", ") + LogicoECF(imprimeVinculado) + QStringLiteral(" )"));
    // Both checks raise before any hook runs. One catches an unknown trimmed index; the other
    // catches a linked coupon asked for on a form whose PermiteVinculado is off.
    const TRURoECFFormaPagamento *forma = AchaFPGIndice(codigo);
    if (!forma)
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: %1 inválida").arg(codigo));
    if (imprimeVinculado && !forma->PermiteVinculado)
        throw ERURoECFErro(QStringLiteral("Forma de Pagamento: %1 \nnão permite Cupom Vinculado").arg(codigo));
    const QString descricao = forma->Descricao;
    if (OnAntesEfetuaPagamentoNaoFiscal)
        OnAntesEfetuaPagamentoNaoFiscal(codigo, v, obs, imprimeVinculado);
    quadro([&] { m_ecf->EfetuaPagamentoNaoFiscal(codigo, v, codifica(obs), imprimeVinculado); },
           OnErrorEfetuaPagamentoNaoFiscal);
    if (MemoAssigned())
        memoPagamento(descricao, v, obs);
    // The fiscal-detail file records the payment under the form's description and the rounded
    // value.
    if (rfdAtivo())
        m_rfd->EfetuaPagamento(descricao, v);
    if (OnDepoisEfetuaPagamentoNaoFiscal)
        OnDepoisEfetuaPagamentoNaoFiscal(codigo, v, obs, imprimeVinculado);
}

void TRURoECF::FechaNaoFiscal(const QString &observacao, int indiceBMP)
{
    // An empty observação falls back to MensagemRodape. CRLF and '|' both become '\n', so
    // "Obrigado|Volte" closes on two lines.
    QString msg = kv::apararDireita(observacao.isEmpty() ? MensagemRodape : observacao);
    msg.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    msg.replace(u'|', u'\n');
    comandoLog(QStringLiteral("FechaNaoFiscal( ") + msg + QStringLiteral(" )"));
    if (OnAntesFechaNaoFiscal)
        OnAntesFechaNaoFiscal(msg, indiceBMP);
    // The text is converted for the printer outside the lambda; the hooks and the copy get msg
    // unconverted.
    const QString paraEcf = paraImpressora(msg);
    quadro([&] { m_ecf->FechaNaoFiscal(paraEcf, indiceBMP); }, OnErrorFechaNaoFiscal);
    // The footer is cleared only after quadro returns, so a failed close leaves it in place.
    limpaRodape();
    if (MemoAssigned())
        memoAdicionaLinhas(AjustaLinhasECF(msg, MemoColunas, 8) + QStringLiteral("\r\n") + MemoRodape,
                           QStringLiteral("fechanaofiscal"));
    if (OnDepoisFechaNaoFiscal)
        OnDepoisFechaNaoFiscal(decodifica(codifica(msg)), indiceBMP);
}

void TRURoECF::CancelaNaoFiscal()
{
    comandoLog(QStringLiteral("CancelaNaoFiscal"));
    TRURoECFEstado antes = estDesconhecido;
    kv::Decimal valor;
    QString coo;
    // State, subtotal and COO are read before the cancel, and only when a copy is kept, because
    // the copy shows the cancelled receipt's figures.
    if (MemoAssigned()) {
        antes = Estado();
        valor = Subtotal();
        // The COO is parsed from the printer's text with LerNumeroGeralECF, then padded to six
        // digits.
        coo = cooSeisDigitos(LerNumeroGeralECF(NumCupom()).toInt64());
    }
    if (OnAntesCancelaNaoFiscal)
        OnAntesCancelaNaoFiscal(this);
    quadro([&] { m_ecf->CancelaNaoFiscal(); }, OnErrorCancelaNaoFiscal);
    if (MemoAssigned()) {
        const QString op = QStringLiteral("CancelaNaoFiscal");
        // When a non-fiscal receipt was open, only the cancel titles and footer are added.
        // Otherwise the cancel is written as a document of its own: a header, the titles, and the
        // COO and value read before.
        if (antes == estNaoFiscal) {
            memoTitulo(QStringLiteral("* COMPROVANTE NÃO-FISCAL *"), op);
            memoTitulo(QStringLiteral("***      CANCELADO     ***"), op);
            memoAdicionaLinhas(MemoRodape, op);
        } else {
            memoCabecalho(op);
            memoTitulo(QStringLiteral("* COMPROVANTE NÃO-FISCAL *"), op);
            memoTitulo(QStringLiteral("***      CANCELADO     ***"), op);
            memoAdicionaLinhas(QStringLiteral("<table width=100%><tr><td align=left>COO do CNF Cancelado:</td>"
                                              "<td align=right><b>")
                                   + coo
                                   + QStringLiteral("</b></td></tr></table>\r\n\r\n<table width=100%><tr>"
                                                    "<td align=left>Valor da Operacao  R$:</td><td align=right><b>")
                                   + valor.format(u"#,###,##0.00") + QStringLiteral("</b></td></tr></table>\r\n\r\n")
                                   + MemoRodape,
                               op);
        }
    }
    // In either case the fiscal-detail file records a document of kind "NC".
    if (rfdAtivo())
        m_rfd->Documento(QStringLiteral("NC"));
    if (OnDepoisCancelaNaoFiscal)
        OnDepoisCancelaNaoFiscal(this);
}

int TRURoECF::EstornaCCD(bool todos)
{
    comandoLog(QStringLiteral("EstornaCCD( ") + LogicoECF(todos) + QStringLiteral(" )"));
    recarregaAAC();
    qint64 coo = 0;
    if (MemoAssigned())
        coo = LerNumeroGeralECF(NumCupom()).toInt64();
    // The reversal shares the before, error and after hooks of the non-fiscal cancel.
    if (OnAntesCancelaNaoFiscal)
        OnAntesCancelaNaoFiscal(this);
    int n = 0;
    // n is the count the printer returns. A count of 0 writes no copy entries, but the "NC" record
    // and the after-hook still follow.
    quadro([&] { n = m_ecf->EstornaCCD(todos); }, OnErrorCancelaNaoFiscal);
    if (MemoAssigned()) {
        const QString op = QStringLiteral("EstornaCCD");
        for (int i = 1; i <= n; ++i) {
            memoTitulo(QStringLiteral("*** ESTORNO de CCD  ****"), op);
            memoAdicionaLinhas(QStringLiteral("       COO: ") + cooSeisDigitos(coo - i + 1), op);
            memoAdicionaLinhas(MemoRodape, op);
        }
    }
    if (rfdAtivo())
        m_rfd->Documento(QStringLiteral("NC"));
    if (OnDepoisCancelaNaoFiscal)
        OnDepoisCancelaNaoFiscal(this);
    return n;
}

// ---- Linked coupons and managerial reports ----
void TRURoECF::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, const kv::Decimal &valor)
{
    const kv::Decimal v = valor.round(2, kv::Rounding::HalfEven);
    const QString codigo = codFormaPagto.trimmed();
    comandoLog(QStringLiteral("AbreCupomVinculado( ") + coo + QStringLiteral(" , ") + codigo + QStringLiteral(" , ")
               + NumeroGeralECF(v) + QStringLiteral(" )"));
    NumSerieCache.clear();
    verificaAAC();
    if (OnAntesAbreCupomVinculado)
        OnAntesAbreCupomVinculado(this);
    // This form passes an empty non-fiscal receipt code to the printer, unlike the four-argument
    // one.
    quadro([&] { m_ecf->AbreCupomVinculado(coo, codigo, QString(), v); }, OnErrorAbreCupomVinculado);
    if (MemoAssigned()) {
        memoCabecalho(QStringLiteral("abrecupomvinculado"));
        memoTitulo(QStringLiteral("CUPOM VINCULADO"), QStringLiteral("abrecupomvinculado"));
    }
    if (rfdAtivo())
        m_rfd->Documento(QStringLiteral("CC"));
    if (OnDepoisAbreCupomVinculado)
        OnDepoisAbreCupomVinculado(this);
}

void TRURoECF::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto,
                                  const QString &codComprovanteNaoFiscal, const kv::Decimal &valor)
{
    const kv::Decimal v = valor.round(2, kv::Rounding::HalfEven);
    const QString codigo = codFormaPagto.trimmed();
    const QString cnf = codComprovanteNaoFiscal.trimmed();
    comandoLog(QStringLiteral("AbreCupomVinculado( ") + coo + QStringLiteral(" , ") + codigo + QStringLiteral(" , ")
               + cnf + QStringLiteral(" , ") + NumeroGeralECF(v) + QStringLiteral(" )"));
    // This overload sends without the serial-cache reset, the AAC check, hooks or quadro. A
    // printer error reaches the caller directly and no copy is written.
    m_ecf->AbreCupomVinculado(coo, codigo, cnf, v);
    if (MemoAssigned()) {
        memoCabecalho(QStringLiteral("abrecupomvinculado"));
        memoTitulo(QStringLiteral("CUPOM VINCULADO"), QStringLiteral("abrecupomvinculado"));
    }
    if (rfdAtivo())
        m_rfd->Documento(QStringLiteral("CC"));
}

void TRURoECF::LinhaCupomVinculado(const QString &linha)
{
    // With a buffer limit, the text is converted and wrapped to Colunas(), empty lines are
    // dropped, and the lines go out in chunks.
    if (m_ecf->MaxLinhasBuffer > 0) {
        const QStringList linhas = AjustaLinhasECF(paraImpressora(linha), Colunas()).split(u'\n', Qt::SkipEmptyParts);
        QString bloco;
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            bloco += linhas.at(i) + QStringLiteral("\r\n");
            if (i % m_ecf->MaxLinhasBuffer == 0) {
                comandoLog(QStringLiteral("LinhaCupomVinculado( ") + bloco + QStringLiteral(" )"));
                m_ecf->LinhaCupomVinculado(bloco);
                bloco.clear();
            }
        }
        if (!bloco.isEmpty()) {
            comandoLog(QStringLiteral("LinhaCupomVinculado( ") + bloco + QStringLiteral(" )"));
            m_ecf->LinhaCupomVinculado(bloco);
        }
    } else {
        // Without a limit, the text goes unwrapped in one command; the log shows it before
        // paraImpressora.
        comandoLog(QStringLiteral("LinhaCupomVinculado( ") + linha + QStringLiteral(" )"));
        m_ecf->LinhaCupomVinculado(paraImpressora(linha));
    }
    // The copy wraps the original text, not the converted one, to MemoColunas.
    if (MemoAssigned())
        memoAdicionaLinhas(AjustaLinhasECF(linha, MemoColunas), QStringLiteral("linhacupomvinculado"));
}

void TRURoECF::AbreRelatorioGerencial(int indice)
{
    comandoLog(QStringLiteral("AbreRelatorioGerencial"));
    NumSerieCache.clear();
    verificaAAC();
    verificaRFD();
    // The index is kept so enviaBlocoRelatorio can reopen the same report when the printer is
    // found free.
    IndiceGerencial = indice;
    if (OnAntesAbreRelatorioGerencial)
        OnAntesAbreRelatorioGerencial(indice);
    // The error hook also receives the index, passed through the wrapping lambda.
    quadro([&] { m_ecf->AbreRelatorioGerencial(indice); },
           [&](bool &tratado) {
               if (OnErrorAbreRelatorioGerencial)
                   OnErrorAbreRelatorioGerencial(tratado, indice);
           });
    if (MemoAssigned()) {
        memoCabecalho(QStringLiteral("abrerelatoriogerencial"));
        memoTitulo(QStringLiteral("RELATORIO GERENCIAL"), QStringLiteral("abrerelatoriogerencial"));
    }
    if (rfdAtivo())
        m_rfd->Documento(QStringLiteral("RG"));
    if (OnDepoisAbreRelatorioGerencial)
        OnDepoisAbreRelatorioGerencial(indice);
}

void TRURoECF::enviaBlocoRelatorio(const QString &bloco, int indiceBMP)
{
    comandoLog(QStringLiteral("LinhaRelatorioGerencial( \"") + bloco + QStringLiteral("\", ")
               + QString::number(indiceBMP) + QStringLiteral(" )"));
    try {
        // A chunk the printer accepts ends the call here; any std::exception leads to the state
        // check below.
        m_ecf->LinhaRelatorioGerencial(bloco, indiceBMP);
        return;
    } catch (const std::exception &e) {
        // The printer's first message is kept: it is what the caller sees, unless the reopen or
        // the resend fails.
        const QString mensagem = MensagemDeECF(e);
        const int timeOut = m_ecf->TimeOut();
        // The time-out is raised to at least 5 for the state query and set back on every path out
        // of the handler.
        m_ecf->SetTimeOut(std::max(timeOut, 5));
        TRURoECFEstado estado = estDesconhecido;
        try {
            estado = Estado();
            if (estado == estLivre) {
                // The printer closed the report meanwhile (its own time
                // limit): opened again and the chunk sent once more.
                AbreRelatorioGerencial(IndiceGerencial);
                m_ecf->LinhaRelatorioGerencial(bloco, indiceBMP);
            }
        } catch (...) {
            m_ecf->SetTimeOut(timeOut);
            // A failure of the reopen or the resend raises its own error. A failure of the state
            // query itself raises the first message.
            if (estado == estLivre)
                throw;
            throw ERURoECFErro(mensagem);
        }
        m_ecf->SetTimeOut(timeOut);
        // Any state other than free raises the first message, after the time-out is restored.
        if (estado != estLivre)
            throw ERURoECFErro(mensagem);
    }
}

void TRURoECF::LinhaRelatorioGerencial(const QString &linha, int indiceBMP)
{
    if (m_ecf->MaxLinhasBuffer > 0) {
        QString texto = AjustaLinhasECF(paraImpressora(linha), Colunas());
        // Each pass takes up to MaxLinhasBuffer lines. fim finds the limit-th '\n' and the chunk
        // ends just after it; when fewer lines remain, the rest is taken.
        while (!texto.isEmpty()) {
            qsizetype fim = -1;
            for (int n = 0; n < m_ecf->MaxLinhasBuffer; ++n) {
                fim = texto.indexOf(u'\n', fim + 1);
                if (fim < 0)
                    break;
            }
            // With limit 2 and "a\nb\nc\n", fim is first 3 and the chunk is "a\nb\n". Next no
            // second '\n' is found, so "c\n" goes whole. Blank lines are kept here, unlike in the
            // linked-coupon path.
            const qsizetype tamanho = fim < 0 ? texto.size() : fim + 1;
            const QString bloco = texto.left(tamanho);
            if (!bloco.isEmpty())
                enviaBlocoRelatorio(bloco, indiceBMP);
            texto.remove(0, tamanho);
        }
    } else {
        comandoLog(QStringLiteral("LinhaRelatorioGerencial( \"") + linha + QStringLiteral("\", ")
                   + QString::number(indiceBMP) + QStringLiteral(" )"));
        // Without a limit, the text goes in one command, bypassing enviaBlocoRelatorio and its
        // reopen.
        m_ecf->LinhaRelatorioGerencial(paraImpressora(linha), indiceBMP);
    }
    if (MemoAssigned())
        memoAdicionaLinhas(AjustaLinhasECF(linha, MemoColunas), QStringLiteral("linharelatoriogerencial"));
}

void TRURoECF::FechaRelatorio()
{
    comandoLog(QStringLiteral("FechaRelatorio"));
    TRURoECFEstado antes = estDesconhecido;
    // State is read only when a copy is kept. The footer is added only if the state after the
    // close differs from it.
    if (MemoAssigned())
        antes = Estado();
    if (OnAntesFechaRelatorio)
        OnAntesFechaRelatorio(this);
    quadro([&] { m_ecf->FechaRelatorio(); }, OnErrorFechaRelatorio);
    if (MemoAssigned() && Estado() != antes)
        memoAdicionaLinhas(MemoRodape, QStringLiteral("fecharelatorio"));
    if (OnDepoisFechaRelatorio)
        OnDepoisFechaRelatorio(this);
}

// ---- Readings ----
void TRURoECF::LeituraX()
{
    comandoLog(QStringLiteral("LeituraX"));
    // verificaRFD runs before the before-hook and before the printer command.
    verificaRFD();
    if (OnAntesLeituraX)
        OnAntesLeituraX(this);
    quadro([&] { m_ecf->LeituraX(); }, OnErrorLeituraX);
    if (MemoAssigned()) {
        const QString op = QStringLiteral("leiturax");
        memoCabecalho(op);
        memoTitulo(QStringLiteral("LEITURA X"), op);
        memoAdicionaLinhas(MemoRodape, op);
    }
    if (rfdAtivo())
        m_rfd->Documento(QStringLiteral("LX"));
    if (OnDepoisLeituraX)
        OnDepoisLeituraX(this);
}

void TRURoECF::ReducaoZ(const QDateTime &dataHora)
{
    const QString texto = QStringLiteral("ReducaoZ( ")
                          + QLocale::system().toString(dataHora, QLocale::ShortFormat) + QStringLiteral(" )");
    comandoLog(texto);
    // The state before the reduction is read in every case, since the copy and the fiscal-detail
    // record below depend on a change.
    const TRURoECFEstado antes = Estado();
    // The fiscal-detail files keep the day's figures as the printer gives
    // them before the reduction.
    QString dadosRZ;
    if (rfdAtivo()) {
        // VerificaParametros and DadosReducaoZ run before the before-hook, so an exception from
        // either stops the reduction before anything is sent.
        m_rfd->VerificaParametros();
        dadosRZ = DadosReducaoZ();
    }
    // The same text is logged again after the fiscal-detail figures are read.
    comandoLog(texto);
    if (OnAntesReducaoZ)
        OnAntesReducaoZ(this);
    std::exception_ptr erro;
    try {
        // The printer's error is held, not raised, so the state check below still runs.
        quadro([&] { m_ecf->ReducaoZ(dataHora); }, OnErrorReducaoZ);
    } catch (...) {
        erro = std::current_exception();
    }
    // The reduction may have taken place though the answer was an error:
    // the copy follows the printer's state.
    const bool mudou = Estado() != antes;
    if (mudou && MemoAssigned()) {
        const QString op = QStringLiteral("reducaoz");
        memoCabecalho(op);
        memoTitulo(QStringLiteral("REDUCAO Z"), op);
        memoAdicionaLinhas(MemoRodape, op);
    }
    if (mudou && rfdAtivo())
        m_rfd->ReducaoZ(dadosRZ);
    // The held error is raised only after the copy and the fiscal-detail record; in that case the
    // after-hook does not run.
    if (erro)
        std::rethrow_exception(erro);
    if (OnDepoisReducaoZ)
        OnDepoisReducaoZ(this);
}

void TRURoECF::LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                const TRURoECFTiposDocumento &documentos)
{
    // A printer that is not MFD is refused before anything is logged.
    if (!MFD())
        throw ERURoECFErro(QStringLiteral("ECF ") + ModeloStr() + QStringLiteral(" não é MFD"));
    comandoLogExterno(QStringLiteral("LeituraMFDSerial( ") + dataCurta(dataInicial) + QStringLiteral(" , ")
                      + dataCurta(dataFinal) + QStringLiteral(" , Linhas) "));
    m_ecf->LeituraMFDSerial(dataInicial, dataFinal, linhas, documentos);
    // The lines are decoded as one text joined by '\n' and then split back. An empty reading comes
    // back as a single empty line.
    linhas = decodifica(linhas.join(u'\n')).split(u'\n');
}

void TRURoECF::LeituraMFDSerial(int cooInicial, int cooFinal, QStringList &linhas,
                                const TRURoECFTiposDocumento &documentos)
{
    if (!MFD())
        throw ERURoECFErro(QStringLiteral("ECF ") + ModeloStr() + QStringLiteral(" não é MFD"));
    comandoLogExterno(QStringLiteral("LeituraMFDSerial( ") + QString::number(cooInicial) + QStringLiteral(" , ")
                      + QString::number(cooFinal) + QStringLiteral(" , Linhas) "));
    m_ecf->LeituraMFDSerial(cooInicial, cooFinal, linhas, documentos);
    linhas = decodifica(linhas.join(u'\n')).split(u'\n');
}

namespace {

// The lines saved under the name, replacing a file there; the old file
// stays whole when the writing fails.
void gravaLinhas(const QString &nomeArquivo, const QStringList &linhas)
{
    // Each line ends in CRLF, and the whole text is written as UTF-8.
    QSaveFile f(nomeArquivo);
    QString texto;
    for (const QString &l : linhas)
        texto += l + QStringLiteral("\r\n");
    // A failure of open, write or commit raises with the file name and QSaveFile's error text.
    // Without a commit, the QSaveFile destructor drops the temporary file.
    if (!f.open(QIODevice::WriteOnly) || f.write(texto.toUtf8()) < 0 || !f.commit())
        throw ERURoECFErro(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(nomeArquivo, f.errorString()));
}

} // namespace

void TRURoECF::LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                                const TRURoECFTiposDocumento &documentos)
{
    if (!MFD())
        throw ERURoECFErro(QStringLiteral("ECF ") + ModeloStr() + QStringLiteral(" não é MFD"));
    comandoLog(QStringLiteral("LeituraMFDSerial( ") + dataCurta(dataInicial) + QStringLiteral(" , ")
               + dataCurta(dataFinal) + QStringLiteral(" , ") + nomeArquivo + QStringLiteral(" ) "));
    QStringList linhas;
    // The list version checks MFD again and logs through comandoLogExterno, so each file reading
    // is logged twice.
    LeituraMFDSerial(dataInicial, dataFinal, linhas, documentos);
    gravaLinhas(nomeArquivo, linhas);
}

void TRURoECF::LeituraMFDSerial(int cooInicial, int cooFinal, const QString &nomeArquivo,
                                const TRURoECFTiposDocumento &documentos)
{
    if (!MFD())
        throw ERURoECFErro(QStringLiteral("ECF ") + ModeloStr() + QStringLiteral(" não é MFD"));
    comandoLog(QStringLiteral("LeituraMFDSerial( ") + QString::number(cooInicial) + QStringLiteral(" , ")
               + QString::number(cooFinal) + QStringLiteral(" , ") + nomeArquivo + QStringLiteral(" ) "));
    QStringList linhas;
    LeituraMFDSerial(cooInicial, cooFinal, linhas, documentos);
    gravaLinhas(nomeArquivo, linhas);
}

void TRURoECF::ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                              const TRURoECFTiposDocumento &documentos, int finalidade)
{
    if (!MFD())
        throw ERURoECFErro(QStringLiteral("ECF ") + ModeloStr() + QStringLiteral(" não é MFD"));
    comandoLog(QStringLiteral("ArquivoMFD_DLL( ") + dataCurta(dataInicial) + QStringLiteral(" , ")
               + dataCurta(dataFinal) + QStringLiteral(" , ") + nomeArquivo + QStringLiteral(" ) "));
    // The call goes straight to m_ecf with finalidade as given; no decoding happens here, unlike
    // the list versions.
    m_ecf->ArquivoMFD_DLL(dataInicial, dataFinal, nomeArquivo, documentos, finalidade);
}

// ---- Tables and lookups ----
TRURoECFAliquotas *TRURoECF::Aliquotas()
{
    comandoLog(QStringLiteral("Aliquotas"));
    return m_ecf->GetAliquotas();
}

void TRURoECF::CarregaAliquotas()
{
    comandoLog(QStringLiteral("CarregaAliquotas"));
    m_ecf->CarregaAliquotas();
}

void TRURoECF::LerTotaisAliquota()
{
    comandoLog(QStringLiteral("LerTotaisAliquota"));
    m_ecf->LerTotaisAliquota();
}

TRURoECFAliquota *TRURoECF::AchaICMSAliquota(QString &aliquota)
{
    comandoLogExterno(QStringLiteral("AchaICMSAliquota( ") + aliquota + QStringLiteral(" )"));
    // The text is passed by reference to m_ecf's lookup as given, without trimming.
    return m_ecf->AchaICMSAliquota(aliquota);
}

TRURoECFAliquota *TRURoECF::AchaICMSAliquota(const kv::Decimal &aliquota, QChar tipo)
{
    comandoLogExterno(QStringLiteral("AchaICMSAliquota( ") + NumeroGeralECF(aliquota) + QStringLiteral(" , ") + tipo
                      + QStringLiteral(" )"));
    // m_ecf takes the type before the rate, the reverse of this method's order.
    return m_ecf->AchaICMSAliquota(tipo, aliquota);
}

void TRURoECF::ProgramaAliquota(const kv::Decimal &aliquota, QChar tipo, const QString &posicao)
{
    comandoLog(QStringLiteral("ProgramaAliquota( ") + NumeroGeralECF(aliquota) + QStringLiteral(" , ") + tipo
               + QStringLiteral(" , ") + posicao + QStringLiteral(" )"));
    m_ecf->ProgramaAliquota(aliquota, tipo, posicao);
}

void TRURoECF::CarregaTotalizadoresNaoTributados()
{
    comandoLog(QStringLiteral("CarregaTotalizadoresNaoTributados"));
    m_ecf->CarregaTotalizadoresNaoTributados();
}

TRURoECFFormasPagamento *TRURoECF::FormasPagamento()
{
    comandoLog(QStringLiteral("FormasPagamento"));
    return m_ecf->GetFormasPagamento();
}

void TRURoECF::CarregaFormasPagamento()
{
    comandoLog(QStringLiteral("CarregaFormasPagamento"));
    m_ecf->CarregaFormasPagamento();
    // After loading, the descriptions are decoded in place, so the list then holds decoded text.
    TRURoECFFormasPagamento *lista = m_ecf->GetFormasPagamento();
    for (int i = 0; i < lista->Count(); ++i)
        lista->Objects(i)->Descricao = decodifica(lista->Objects(i)->Descricao);
}

void TRURoECF::LerTotaisFormaPagamento()
{
    comandoLog(QStringLiteral("LerTotaisFormaPagamento"));
    m_ecf->LerTotaisFormaPagamento();
}

TRURoECFFormaPagamento *TRURoECF::AchaFPGDescricao(const QString &descricao, bool buscaExata, bool ignorarCase,
                                                   bool ignorarAcentos)
{
    comandoLogExterno(QStringLiteral("AchaFPGDescricao( ") + descricao + QStringLiteral(", ") + LogicoECF(buscaExata)
                      + QStringLiteral(", ") + LogicoECF(ignorarCase) + QStringLiteral(", ") + LogicoECF(ignorarAcentos)
                      + QStringLiteral(" )"));
    return m_ecf->AchaFPGDescricao(descricao, buscaExata, ignorarCase, ignorarAcentos);
}

TRURoECFFormaPagamento *TRURoECF::AchaFPGIndice(const QString &indice)
{
    // The index is trimmed before logging and lookup, so " 03 " is looked up as "03".
    const QString i = indice.trimmed();
    comandoLogExterno(QStringLiteral("AchaFPGIndice( ") + i + QStringLiteral(" )"));
    return m_ecf->AchaFPGIndice(i);
}

void TRURoECF::ProgramaFormaPagamento(QString &descricao, bool permiteVinculado, const QString &posicao)
{
    comandoLog(QStringLiteral("ProgramaFormaPagamento( ") + descricao + QStringLiteral(" , ") + LogicoECF(permiteVinculado)
               + QStringLiteral(" , ") + posicao + QStringLiteral(" )"));
    // The caller's descricao is replaced by its codifica form before it reaches the printer, so
    // the caller holds the encoded text afterwards.
    descricao = codifica(descricao);
    m_ecf->ProgramaFormaPagamento(descricao, permiteVinculado, posicao);
}

TRURoECFRelatoriosGerenciais *TRURoECF::RelatoriosGerenciais()
{
    comandoLog(QStringLiteral("RelatoriosGerenciais"));
    return m_ecf->GetRelatoriosGerenciais();
}

void TRURoECF::CarregaRelatoriosGerenciais()
{
    comandoLog(QStringLiteral("CarregaRelatoriosGerenciais"));
    m_ecf->CarregaRelatoriosGerenciais();
    // Descriptions are decoded in place after loading, as for payment forms.
    TRURoECFRelatoriosGerenciais *lista = m_ecf->GetRelatoriosGerenciais();
    for (int i = 0; i < lista->Count(); ++i)
        lista->Objects(i)->Descricao = decodifica(lista->Objects(i)->Descricao);
}

TRURoECFComprovantesNaoFiscais *TRURoECF::ComprovantesNaoFiscais()
{
    comandoLog(QStringLiteral("ComprovantesNaoFiscais"));
    return m_ecf->GetComprovantesNaoFiscais();
}

void TRURoECF::CarregaComprovantesNaoFiscais()
{
    comandoLog(QStringLiteral("CarregaComprovantesNaoFiscais"));
    m_ecf->CarregaComprovantesNaoFiscais();
    // Descriptions are decoded in place after loading, as for payment forms.
    TRURoECFComprovantesNaoFiscais *lista = m_ecf->GetComprovantesNaoFiscais();
    for (int i = 0; i < lista->Count(); ++i)
        lista->Objects(i)->Descricao = decodifica(lista->Objects(i)->Descricao);
}

void TRURoECF::LerTotaisComprovanteNaoFiscal()
{
    comandoLog(QStringLiteral("LerTotaisComprovanteNaoFiscal"));
    m_ecf->LerTotaisComprovanteNaoFiscal();
}

TRURoECFComprovanteNaoFiscal *TRURoECF::AchaCNFIndice(const QString &indice)
{
    const QString i = indice.trimmed();
    comandoLogExterno(QStringLiteral("AchaCNFIndice( ") + i + QStringLiteral(" )"));
    return m_ecf->AchaCNFIndice(i);
}

TRURoECFUnidadesMedida *TRURoECF::UnidadesMedida()
{
    comandoLog(QStringLiteral("UnidadesMedida"));
    return m_ecf->GetUnidadesMedida();
}

void TRURoECF::CarregaUnidadesMedida()
{
    comandoLog(QStringLiteral("CarregaUnidadesMedida"));
    m_ecf->CarregaUnidadesMedida();
    // Descriptions are decoded in place after loading, as for payment forms.
    TRURoECFUnidadesMedida *lista = m_ecf->GetUnidadesMedida();
    for (int i = 0; i < lista->Count(); ++i)
        lista->Objects(i)->Descricao = decodifica(lista->Objects(i)->Descricao);
}

void TRURoECF::CorrigeEstadoErro(bool reducaoZ)
{
    comandoLog(QStringLiteral("CorrigeEstadoErro"));
    m_ecf->CorrigeEstadoErro(reducaoZ);
}

void TRURoECF::PulaLinhas(int numLinhas)
{
    comandoLog(QStringLiteral("PulaLinhas( ") + QString::number(numLinhas) + QStringLiteral(" ) "));
    m_ecf->PulaLinhas(numLinhas);
    // The printer always gets numLinhas. The copy adds one CRLF per line, and only for a positive
    // count.
    if (MemoAssigned() && numLinhas > 0) {
        QString brancos;
        for (int i = 0; i < numLinhas; ++i)
            brancos += QStringLiteral("\r\n");
        memoAdicionaLinhas(brancos, QStringLiteral("pulalinhas"));
    }
}

void TRURoECF::CortaPapel(bool corteParcial)
{
    comandoLog(QStringLiteral("CortaPapel"));
    m_ecf->CortaPapel(corteParcial);
}
