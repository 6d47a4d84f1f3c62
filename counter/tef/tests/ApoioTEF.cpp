/*
 * Test support for the TEF code. It sets up folders for the request, status and response files.
 * GerenteTEFFalso answers each request through those files, with selectable ways of misbehaving.
 * TRURoTEFDTeste is registered as a manager on the same files. EcfFalso and RelogioFalso attach
 * handlers to a TRURoTEFD that record calls and move a clock. Thin wrappers load shared libraries
 * with dlopen and call their exported routines by name. GerenteTEFFalso::Atende does one step per
 * call, so a test drives it from the TEF's own waiting loop. The handlers capture this, so
 * EcfFalso and RelogioFalso must outlive the TEF object they are attached to.
 */
#include "counter/tef/tests/ApoioTEF.h"

#include "counter/tef/RegistroTEF.h"
#include "platform/ui/Forms.h"
#include "platform/util/BaseException.h"
#include "platform/util/Texto.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <stdexcept>
#include <string>

#include <dlfcn.h>

namespace kv::test {

ArquivosTEFTeste::ArquivosTEFTeste(const QString &pasta)
{
    // Fixed file names under "req" and "resp" inside the folder. Both subfolders are created, so
    // the writers find them.
    const QDir dir(pasta);
    dir.mkpath(QStringLiteral("req"));
    dir.mkpath(QStringLiteral("resp"));
    ArqReq = dir.filePath(QStringLiteral("req/intpos.001"));
    ArqTemp = dir.filePath(QStringLiteral("req/intpos.tmp"));
    ArqSTS = dir.filePath(QStringLiteral("resp/intpos.sts"));
    ArqResp = dir.filePath(QStringLiteral("resp/intpos.001"));
}

ArquivosTEFTeste::ArquivosTEFTeste(const QString &req, const QString &temp, const QString &sts, const QString &resp)
    : ArqReq(req), ArqTemp(temp), ArqSTS(sts), ArqResp(resp)
{
    // Creates the parent folder of each of the four paths, which may all differ.
    for (const QString &arquivo : {req, temp, sts, resp})
        QDir().mkpath(QFileInfo(arquivo).path());
}

ModoGerente ModoGerenteDe(const QString &nome)
{
    if (nome == QLatin1String("silencio"))
        return ModoGerente::Silencio;
    if (nome == QLatin1String("id-errado"))
        return ModoGerente::IdErrado;
    if (nome == QLatin1String("resposta-velha"))
        return ModoGerente::RespostaVelha;
    if (nome == QLatin1String("recusa"))
        return ModoGerente::Recusa;
    // Any unknown name, an empty one included, gives the normal mode.
    return ModoGerente::Normal;
}

GerenteTEFFalso::GerenteTEFFalso(const QString &pasta, ModoGerente m, const QString &registro)
    : modo(m), m_arq(pasta), m_registro(registro)
{
}

GerenteTEFFalso::GerenteTEFFalso(const ArquivosTEFTeste &arquivos, ModoGerente m)
    : modo(m), m_arq(arquivos)
{
}

bool GerenteTEFFalso::escreve(const QString &arquivo, const TRURoTEFArquivo &conteudo)
{
    // In two-stage mode, the first call writes the content with 999-999 left empty, marks it
    // partial and returns false. The next call completes it.
    if (duasEtapas && !m_parcial) {
        TRURoTEFArquivo parcial = conteudo;
        parcial.GravaInformacao(999, 999, QString());
        parcial.GravarArquivo(arquivo, true);
        m_parcial = true;
        return false;
    }
    // If the reader deleted the partial file in the meantime, nothing more is written, but the
    // step still counts as done.
    const bool perdido = m_parcial && !QFileInfo::exists(arquivo);
    m_parcial = false;
    // Deleted under the writer, the rest of it goes nowhere.
    if (perdido)
        return true;
    // Written through a rename, so a reader sees either no file or a whole one.
    conteudo.GravarArquivoPorRenomeacao(arquivo);
    return true;
}

bool GerenteTEFFalso::resposta(const QString &header, int id, bool velha)
{
    TRURoTEFArquivo r;
    r.GravaInformacao(0, 0, header);
    // A stale response carries the id minus one, so the TEF side must reject it.
    r.GravaInformacao(1, 0, QString::number(velha ? id - 1 : id));
    const bool pagamento = header == QLatin1String("CRT") || header == QLatin1String("CHQ");
    // Recusa affects only CRT and CHQ; other operations are answered normally.
    const bool recusa = pagamento && modo == ModoGerente::Recusa;
    r.GravaInformacao(9, 0, recusa ? QStringLiteral("05") : QStringLiteral("0"));
    if (pagamento) {
        // Fields 2 and 3 are echoed from the request for payments.
        r.GravaInformacao(2, 0, m_req.LeInformacao(2, 0)->AsRaw());
        r.GravaInformacao(3, 0, m_req.LeInformacao(3, 0)->AsRaw());
        if (!recusa) {
            r.GravaInformacao(10, 0, QStringLiteral("REDE"));
            r.GravaInformacao(12, 0, QStringLiteral("NSU%1").arg(id));
            r.GravaInformacao(27, 0, QStringLiteral("FIN%1").arg(id));
            r.GravaInformacao(28, 0, QStringLiteral("2"));
            // The receipt lines carry the id and the requested value, so runs can be told apart in
            // the printed vias.
            r.GravaInformacao(29, 1, QStringLiteral("\"VIA CLIENTE %1\"").arg(id));
            r.GravaInformacao(29, 2, QStringLiteral("\"VALOR %1\"").arg(m_req.LeInformacao(3, 0)->AsRaw()));
            r.GravaInformacao(29, 3, QStringLiteral("\"VIA LOJA %1\"").arg(id));
            r.GravaInformacao(29, 4, QStringLiteral("\"VALOR %1\"").arg(m_req.LeInformacao(3, 0)->AsRaw()));
            if (header == QLatin1String("CHQ"))
                r.GravaInformacao(32, 0, QStringLiteral("AUT%1").arg(id));
        } else {
            r.GravaInformacao(30, 0, QStringLiteral("TRANSACAO NEGADA"));
        }
    } else if (header == QLatin1String("ADM")) {
        r.GravaInformacao(28, 0, QStringLiteral("1"));
        r.GravaInformacao(29, 1, QStringLiteral("\"RELATORIO ADM\""));
    }
    r.GravaInformacao(999, 999, QStringLiteral("0"));
    // The test's hook runs last and can change or remove any field, the final 999-999 included.
    if (ajustaResposta)
        ajustaResposta(header, r);
    // A stale response is written whole and at once, even in two-stage mode.
    if (velha) {
        r.GravarArquivoPorRenomeacao(m_arq.ArqResp);
        return true;
    }
    return escreve(m_arq.ArqResp, r);
}

void GerenteTEFFalso::Atende()
{
    // In Silencio the request is never read, so its file stays where it is.
    if (modo == ModoGerente::Silencio)
        return;
    // A new request is taken only when none is pending.
    if (!m_pendente) {
        if (!QFileInfo::exists(m_arq.ArqReq))
            return;
        try {
            m_req.LeArquivo(m_arq.ArqReq);
        } catch (const ERURoTEFArquivo &) {
            // An unreadable request, such as one still being written, stays in place for the next
            // call.
            return;
        }
        {
            // The raw bytes are kept as well as the parsed lines, for tests that check the exact
            // encoding.
            QFile bruto(m_arq.ArqReq);
            if (bruto.open(QIODevice::ReadOnly))
                ultimoArquivo = bruto.readAll();
        }
        // The request is removed only after it was read whole.
        QFile::remove(m_arq.ArqReq);
        ultimaRequisicao = m_req.StringList();
        m_pendente = true;
        m_voltas = 0;
        m_stsEscrito = false;
        m_velhaEscrita = false;
        // Header, id and fields 12 and 3, with the gaps left by missing fields collapsed. For
        // example, ATV with id 3 gives "ATV 3".
        const QString linha = QStringLiteral("%1 %2 %3 %4")
                                  .arg(m_req.LeInformacao(0, 0)->AsString(), m_req.LeInformacao(1, 0)->AsString(),
                                       m_req.LeInformacao(12, 0)->AsString(), m_req.LeInformacao(3, 0)->AsString())
                                  .simplified();
        requisicoes.append(linha);
        if (!m_registro.isEmpty()) {
            QFile f(m_registro);
            if (f.open(QIODevice::Append))
                f.write(linha.toUtf8() + '\n');
        }
    }
    const QString header = m_req.LeInformacao(0, 0)->AsString();
    const int id = m_req.LeInformacao(1, 0)->AsInteger();
    if (!m_stsEscrito) {
        // The status waits voltasSts calls. With voltasSts 2, it is written on the third call,
        // counting the one that took the request.
        if (m_voltas++ < voltasSts)
            return;
        TRURoTEFArquivo sts;
        sts.GravaInformacao(0, 0, header);
        // IdErrado answers with the id plus one, and the request then ends with no response.
        sts.GravaInformacao(1, 0, QString::number(modo == ModoGerente::IdErrado ? id + 1 : id));
        sts.GravaInformacao(999, 999, QStringLiteral("0"));
        if (!escreve(m_arq.ArqSTS, sts))
            return;
        m_stsEscrito = true;
        m_voltas = 0;
        // ATV, CNF and NCN get only a status.
        if (header == QLatin1String("ATV") || header == QLatin1String("CNF") || header == QLatin1String("NCN") ||
            modo == ModoGerente::IdErrado) {
            m_pendente = false;
            return;
        }
        // Its response is begun on a later look, so the half-written one
        // is there to be found.
        if (duasEtapas)
            return;
    }
    // RespostaVelha writes the stale response once, before the right one.
    if (modo == ModoGerente::RespostaVelha && !m_velhaEscrita) {
        resposta(header, id, true);
        m_velhaEscrita = true;
        return;
    }
    // The right response only once the stale one was taken away; one half
    // written is completed in place.
    if (!m_parcial) {
        // Waits while any response file is still there, then voltasResp more calls, counted from
        // zero after the status.
        if (QFileInfo::exists(m_arq.ArqResp))
            return;
        if (m_voltas++ < voltasResp)
            return;
    }
    // The request stays pending until the response is fully written.
    if (resposta(header, id, false))
        m_pendente = false;
}

TRURoTEFDTeste::TRURoTEFDTeste(TRURoTEFD *dono, const QString &pasta, TRURoTEFDTipo tipo, const QString &nome)
    : TRURoTEFDClassTXT(dono)
{
    SetTipo(tipo);
    Name = nome;
    // Uses the same file layout as ArquivosTEFTeste, so a GerenteTEFFalso on the same folder meets
    // this manager's files.
    const ArquivosTEFTeste arq(pasta);
    SetArqReq(arq.ArqReq);
    SetArqTemp(arq.ArqTemp);
    SetArqSTS(arq.ArqSTS);
    SetArqResp(arq.ArqResp);
    SetGPExeName(QStringLiteral("gerente-teste"));
}

void RegistraGerenciadorTeste(const QString &pasta, TRURoTEFDTipo tipo, const QString &nome)
{
    // The folder, type and name are captured by value, so every manager the factory builds later
    // uses them.
    kv::RegistraGerenciadorTEF(tipo, [pasta, tipo, nome](TRURoTEFD *dono) -> std::unique_ptr<TRURoTEFDClass> {
        return std::make_unique<TRURoTEFDTeste>(dono, pasta, tipo, nome);
    });
}

void RemoveGerenciadorTeste(TRURoTEFDTipo tipo)
{
    // Registers an empty factory for the type in place of the test one.
    kv::RegistraGerenciadorTEF(tipo, {});
}

void RemoveGerenciadoresTEF()
{
    for (const TRURoTEFDTipo tipo : kv::OrdemGerenciadoresTEF())
        kv::RegistraGerenciadorTEF(tipo, {});
}

void EcfFalso::Liga(TRURoTEFD &tef)
{
    tef.OnInfoECF = [this](TRURoTEFDInfoECF op, QString &ret) {
        // State queries return the estado character. Subtotal queries return subTotal, and any
        // other query returns totalAPagar, both formatted "0.00".
        if (op == ineEstadoECF)
            ret = QString(estado);
        else if (op == ineSubTotal)
            ret = subTotal.format(u"0.00");
        else
            ret = totalAPagar.format(u"0.00");
    };
    tef.OnComandaECF = [this](TRURoTEFDOperacaoECF op, TRURoTEFDResp *, int &ret) {
        chamadas.append(NomeOperacaoECF(op));
        switch (op) {
        case opeSubTotalizaCupom: estado = QLatin1Char('P'); break;
        case opeFechaCupom:
            // The coupon is closed ('L') only when nothing remains to pay; otherwise estado is
            // left as it is.
            if (subTotal <= kv::Decimal())
                estado = QLatin1Char('L');
            break;
        case opeCancelaCupom:
        case opeFechaVinculado:
        case opeFechaGerencial: estado = QLatin1Char('L'); break;
        case opeAbreGerencial: estado = QLatin1Char('G'); break;
        case opeImprimePagamentos:
            // Printing the payments takes totalAPagar off the subtotal and zeroes it.
            subTotal -= totalAPagar;
            totalAPagar = {};
            break;
        case opePulaLinhas: break;
        }
        // Every ECF command reports success.
        ret = 1;
    };
    tef.OnComandaECFPagamento = [this](const QString &indice, const kv::Decimal &valor, int &ret) {
        chamadas.append(QStringLiteral("pagamento %1 %2").arg(indice, valor.format(u"0.00")));
        // The value is recorded even on a failing call. With falhasPagamento 2, the first two
        // payments return 0 and leave subTotal unchanged, and the third succeeds.
        valoresPagos.append(valor.toString());
        if (falhasPagamento > 0) {
            --falhasPagamento;
            ret = 0;
            return;
        }
        subTotal -= valor;
        estado = QLatin1Char('P');
        ret = 1;
    };
    tef.OnComandaECFAbreVinculado = [this](const QString &coo, const QString &indice, const kv::Decimal &valor,
                                           int &ret) {
        chamadas.append(QStringLiteral("vinculado %1 %2 %3").arg(coo, indice, valor.format(u"0.00")));
        estado = QLatin1Char('C');
        ret = 1;
    };
    tef.OnComandaECFImprimeVia = [this](TRURoTEFDTipoRelatorio tipo, int via, const QStringList &imagem, int &ret) {
        // A failed print is not added to chamadas, unlike a failed payment.
        if (falhasImpressao > 0) {
            --falhasImpressao;
            ret = 0;
            return;
        }
        chamadas.append(QStringLiteral("via %1 %2 %3").arg(NomeTipoRelatorio(tipo)).arg(via).arg(imagem.value(0)));
        ret = 1;
    };
    tef.OnExibeMsg = [this](TRURoTEFDOperacaoMensagem op, const QString &texto, int &resultado) {
        mensagens.append(NomeOperacaoMensagem(op) + QStringLiteral(": ") + texto);
        if (responde)
            resultado = responde(op, texto);
        else
            resultado = op == opmYesNo ? mrNo : mrOk;
    };
}

void RelogioFalso::Liga(TRURoTEFD &tef)
{
    // The time moves only when Dorme is called.
    tef.Relogio.Agora = [this] { return agora; };
    tef.Relogio.Dorme = [this](int ms) {
        if (aoDormir)
            aoDormir();
        // realPorMil turns part of each sleep into a real one. For example, 500 ms with realPorMil
        // 20 sleeps 10 ms for real, never less than 1 ms, while the clock still advances 500 ms.
        if (realPorMil > 0)
            QThread::msleep(static_cast<unsigned long>(std::max(1, ms * realPorMil / 1000)));
        agora = agora.addMSecs(ms);
        dormidoMs += ms;
    };
}

} // namespace kv::test

namespace kv::test {

namespace {

template <class Fn>
Fn rotinaFalsa(void *handle, const char *nome)
{
    // The symbol is looked up on every call. A missing one raises runtime_error that names it.
    auto *fn = reinterpret_cast<Fn>(::dlsym(handle, nome));
    if (!fn)
        throw std::runtime_error(std::string("biblioteca falsa sem ") + nome);
    return fn;
}

} // namespace

void GerenteBaneseFalso::Atende()
{
    // Does nothing while silent or while there is no request file.
    if (silencio || !QFileInfo::exists(arqReq))
        return;
    QFile req(arqReq);
    if (!req.open(QIODevice::ReadOnly))
        return;
    const QByteArray dados = req.readAll();
    req.close();
    QFile::remove(arqReq);
    const QString registro = QString::fromLatin1(dados).trimmed();
    registros.append(registro);
    // Requests starting with "CF" are recorded but get no status or response.
    if (registro.startsWith(QLatin1String("CF")))
        return;
    ultimaRequisicao = dados;
    // Each answer is written to ".tmp" and then renamed into place. The old file is removed first,
    // because QFile::rename fails when the target exists.
    const auto escreve = [](const QString &arquivo, const QByteArray &conteudo) {
        QFile f(arquivo + QStringLiteral(".tmp"));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(conteudo);
            f.close();
            QFile::remove(arquivo);
            f.rename(arquivo);
        }
    };
    escreve(arqSts, "OK\r\n");
    if (!semResposta)
        escreve(arqResp, kv::textoParaCp1252(primeiraLinha) + "\r\nSEGUNDA LINHA\r\n");
}

QString MensagemDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const kv::BaseException &e) {
        // Only BaseException is caught; any other exception type passes to the caller.
        return e.message();
    }
    // The text returned when f throws nothing.
    return QStringLiteral("(nada)");
}

bool MataCaixaAposAprovacao(const QString &programa, const QStringList &argumentos, const QString &marcador,
                            const std::function<void()> &enquantoVivo)
{
    QProcess caixa;
    caixa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    caixa.start(programa, argumentos);
    // Returns false when the process does not start within 10 s.
    if (!caixa.waitForStarted(10000))
        return false;
    QElapsedTimer espera;
    espera.start();
    // Polls every 20 ms until the marker file appears, the process exits, or 60 s pass.
    while (!QFileInfo::exists(marcador) && caixa.state() == QProcess::Running && espera.elapsed() < 60000)
        QThread::msleep(20);
    const bool aprovado = QFileInfo::exists(marcador);
    // enquantoVivo runs only after approval and only while the process is still alive; the process
    // is killed after it in every case.
    if (aprovado && enquantoVivo && caixa.state() == QProcess::Running)
        enquantoVivo();
    caixa.kill();
    caixa.waitForFinished(10000);
    return aprovado;
}

BibliotecaFalsa::BibliotecaFalsa(const QString &caminho)
    : m_handle(::dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle)
        throw std::runtime_error(::dlerror());
}

BibliotecaFalsa::~BibliotecaFalsa()
{
    ::dlclose(m_handle);
}

CliSiTefFalsa::CliSiTefFalsa(const QString &caminho)
    : BibliotecaFalsa(caminho)
{
    // dlopen of a path that is already loaded returns the same handle, so the library's state
    // would carry over between objects; it is reset here.
    Limpa();
}

void CliSiTefFalsa::Limpa()
{
    rotinaFalsa<void (*)()>(m_handle, "teste_clisitef_limpa")();
}

void CliSiTefFalsa::Passo(int resultado, int comando, int tipoCampo, const QByteArray &buffer, int minimo,
                          int maximo)
{
    // minimo and maximo are passed before the buffer, in the exported routine's order, not the
    // order of this method's parameters.
    rotinaFalsa<void (*)(int, int, int, int, int, const char *)>(m_handle, "teste_clisitef_passo")(
        resultado, comando, tipoCampo, minimo, maximo, buffer.constData());
}

void CliSiTefFalsa::Retornos(int configura, int inicia, int pinPad, int dadoPinPad)
{
    rotinaFalsa<void (*)(int, int, int, int)>(m_handle, "teste_clisitef_retornos")(configura, inicia, pinPad,
                                                                                     dadoPinPad);
}

void CliSiTefFalsa::SaidaDadoPinPad(const QByteArray &saida)
{
    rotinaFalsa<void (*)(const char *)>(m_handle, "teste_clisitef_saida_dado")(saida.constData());
}

QStringList CliSiTefFalsa::Registro() const
{
    const char *texto = rotinaFalsa<const char *(*)()>(m_handle, "teste_clisitef_registro")();
    // The library's text is decoded from CP1252 and split into lines, with empty lines dropped.
    return kv::cp1252ParaTexto(QByteArray(texto)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList CliSiTefFalsa::Chamadas(const QString &nome) const
{
    QStringList chamadas;
    // Keeps what follows "name|" on each matching line. For example, "Configura|a|b" gives "a|b".
    const QString prefixo = nome + QLatin1Char('|');
    for (const QString &linha : Registro())
        if (linha.startsWith(prefixo))
            chamadas.append(linha.mid(prefixo.size()));
    return chamadas;
}

DTEFFalsa::DTEFFalsa(const QString &caminho)
    : BibliotecaFalsa(caminho)
{
    Limpa();
}

void DTEFFalsa::Limpa()
{
    rotinaFalsa<void (*)()>(m_handle, "dtef_teste_limpa")();
}

void DTEFFalsa::Configura(const QString &pasta, const QString &terminal)
{
    // The folder is passed in the file-system encoding and the terminal in Latin-1.
    rotinaFalsa<void (*)(const char *, const char *)>(m_handle, "dtef_teste_configura")(
        QFile::encodeName(pasta).constData(), terminal.toLatin1().constData());
}

void DTEFFalsa::Retornos(int transacao, int confirma)
{
    rotinaFalsa<void (*)(int, int)>(m_handle, "dtef_teste_retornos")(transacao, confirma);
}

void DTEFFalsa::Log(const QByteArray &plano, const QByteArray &estendido, bool semFim)
{
    // The flag is passed to the routine as 1 or 0.
    rotinaFalsa<void (*)(const char *, const char *, int)>(m_handle, "dtef_teste_log")(
        plano.constData(), estendido.constData(), semFim ? 1 : 0);
}

void DTEFFalsa::Recibo(const QByteArray &texto)
{
    rotinaFalsa<void (*)(const char *)>(m_handle, "dtef_teste_recibo")(texto.constData());
}

void DTEFFalsa::Controle(const QByteArray &numero)
{
    rotinaFalsa<void (*)(const char *)>(m_handle, "dtef_teste_controle")(numero.constData());
}

QStringList DTEFFalsa::Registro() const
{
    const char *texto = rotinaFalsa<const char *(*)()>(m_handle, "dtef_teste_registro")();
    return kv::cp1252ParaTexto(QByteArray(texto)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace kv::test
