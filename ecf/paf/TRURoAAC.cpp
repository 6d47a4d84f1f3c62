#include "ecf/paf/TRURoAAC.h"

#include "core/PastaPrograma.h"
#include "ecf/base/TextoECF.h"
#include "ecf/paf/CamposPaf.h"
#include "platform/util/ArquivoIni.h"
#include "platform/util/Codificacao.h"
#include "platform/util/Texto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kFim = QStringLiteral("*FIM*");

QString chaveIndice(const QString &prefixo, qsizetype i)
{
    return prefixo + QString::number(i).rightJustified(4, u'0');
}

} // namespace

// ---------------------------------------------------------------- identification

void TRURoECFEmpresa::SetCNPJ(const QString &v)
{
    m_cnpj = kv::somenteDigitos(v).left(14).trimmed();
}

void TRURoECFEmpresa::SetIE(const QString &v)
{
    m_ie = v == QStringLiteral("ISENTO") ? v : kv::somenteDigitos(v).left(14).trimmed();
}

void TRURoECFEmpresa::SetIM(const QString &v)
{
    m_im = kv::somenteDigitos(v).left(14).trimmed();
}

const QStringList &TRURoECFInfoPaf::NomesConfiguracao()
{
    static const QStringList nomes = {
        QStringLiteral("RealizaPreVenda"), QStringLiteral("RealizaDAVECF"), QStringLiteral("RealizaDAVNaoFiscal"),
        QStringLiteral("RealizaDAVOS"), QStringLiteral("DAVConfAnexoII"), QStringLiteral("RealizaLancamentoMesa"),
        QStringLiteral("IndiceTecnicoProd"), QStringLiteral("BarSimilarECFRestaurante"),
        QStringLiteral("BarSimilarECFComum"), QStringLiteral("BarSimilarBalanca"),
        QStringLiteral("UsaImpressoraNaoFiscal"), QStringLiteral("DAVDiscrFormula"),
        QStringLiteral("ImpedeVendaVlrZero"), QStringLiteral("AcumulaVolumeDiario"),
        QStringLiteral("ArmazenaEncerranteIniFinal"), QStringLiteral("EmiteContrEncerrAposREDZLEIX"),
        QStringLiteral("IntegradoComBombas"), QStringLiteral("CriaAbastDivergEncerrante"),
        QStringLiteral("CadastroPlacaBomba"), QStringLiteral("TransportePassageiro"),
        QStringLiteral("TotalizaValoresLista"), QStringLiteral("TransfPreVenda"), QStringLiteral("TransfDAV"),
        QStringLiteral("RecompoeGT"), QStringLiteral("RecompoeNumSerie"), QStringLiteral("EmitePED"),
        QStringLiteral("CupomMania"), QStringLiteral("MinasLegal"), QStringLiteral("NotaLegalDF"),
        QStringLiteral("ParaibaLegal"), QStringLiteral("TrocoEmCartao"),
    };
    return nomes;
}

bool TRURoECFInfoPaf::Configuracao(const QString &nome) const
{
    const qsizetype i = NomesConfiguracao().indexOf(nome);
    return i >= 0 && m_config[size_t(i)];
}

void TRURoECFInfoPaf::SetConfiguracao(const QString &nome, bool valor)
{
    const qsizetype i = NomesConfiguracao().indexOf(nome);
    if (i >= 0)
        m_config[size_t(i)] = valor;
}

QString TRURoAACECF::AsString() const
{
    return NumSerie + u'|' + QString::number(CRO) + u'|' + TextoNumeroEstadoECF(m_valorGT) + u'|' +
           kv::TextoDataHoraPaf(DtHrAtualizado) + u'|' + QString::number(CNI);
}

void TRURoAACECF::SetAsString(const QString &texto)
{
    const QStringList partes = texto.split(u'|');
    if (partes.size() < 4)
        return;
    NumSerie = partes[0];
    CRO = kv::LerInteiroPaf(partes[1]);
    SetValorGT(kv::LerNumeroPaf(partes[2]));
    DtHrAtualizado = kv::LerDataHoraPaf(partes[3]);
    CNI = partes.size() > 4 ? kv::LerInteiroPaf(partes[4]) : 0;
}

// ---------------------------------------------------------------- file

TRURoAAC::TRURoAAC(TRURoComponent *AOwner)
    : TRURoComponent(AOwner)
{
}

TRURoAAC::~TRURoAAC() = default;

void TRURoAAC::SetNomeArquivoAux(const QString &nome)
{
    if (nome == m_nomeArquivoAux)
        return;
    m_nomeArquivoAux = nome;
    const bool temPasta = nome.contains(u'/') || nome.contains(u'\\');
    m_nomeCompleto = nome.isEmpty() || temPasta ? nome : kv::PastaPrograma() + nome;
    m_dtHrArquivo = QDateTime();
}

void TRURoAAC::log(const QString &texto) const
{
    if (ArqLOG.isEmpty())
        return;
    QFile f(ArqLOG);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write((agora().toString(QStringLiteral("dd/MM hh:mm:ss:zzz")) + QStringLiteral(" - ") + texto + kCRLF).toUtf8());
}

QByteArray TRURoAAC::CifraInterna(const QByteArray &texto, const QByteArray &chave)
{
    if (texto.isEmpty() || chave.isEmpty())
        return texto;
    QByteArray r = texto;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char k = chave[i % chave.size()];
        if (r[i] != k)
            r[i] = char(r[i] ^ k);
    }
    return r;
}

QByteArray TRURoAAC::chaveInterna()
{
    QString chave;
    if (OnGetChave)
        OnGetChave(chave);
    if (chave.isEmpty())
        throw ERURoAAC_SemChave(QStringLiteral("Chave não informada ou Evento RURoAAC.OnGetChave não programado"));
    return chave.toUtf8();
}

QByteArray TRURoAAC::cifrar(const QString &texto)
{
    if (OnCrypt) {
        QString resposta;
        OnCrypt(texto, resposta);
        if (resposta.isEmpty())
            throw ERURoAAC_SemResposta(QStringLiteral("Evento RURoACC.OnCrypt não informou a resposta"));
        return resposta.toUtf8();
    }
    return CifraInterna(texto.toUtf8(), chaveInterna());
}

QString TRURoAAC::decifrar(const QByteArray &bytes)
{
    if (OnDeCrypt) {
        QString resposta;
        OnDeCrypt(QString::fromUtf8(bytes), resposta);
        if (resposta.isEmpty())
            throw ERURoAAC_SemResposta(QStringLiteral("Evento RURoACC.OnDeCrypt não informou a resposta"));
        return resposta;
    }
    return QString::fromUtf8(CifraInterna(bytes, chaveInterna()));
}

void TRURoAAC::AbrirArquivo()
{
    log(QStringLiteral("AbrirArquivo"));
    bool continua = true;
    if (OnAntesAbrirArquivo)
        OnAntesAbrirArquivo(continua);
    if (!continua) {
        log(QStringLiteral("AbrirArquivo abortado"));
        return;
    }
    if (m_nomeArquivoAux.isEmpty())
        throw ERURoAAC_SemNomeArquivo(QStringLiteral("Nome do Arquivo não Informado em: RURoAAC.NomeArquivoAux"));
    const QFileInfo info(m_nomeCompleto);
    if (!info.exists() || !info.isFile())
        throw ERURoAAC_ArqNaoEncontrado(QStringLiteral("Arquivo Auxiliar Criptografado") + kCRLF + u'"' +
                                        m_nomeCompleto + u'"' + kCRLF + QStringLiteral("não encontrado"));
    const ERURoAAC_ArquivoInvalido invalido(QStringLiteral("Arquivo: ") + m_nomeArquivoAux +
                                            QStringLiteral(" inválido"));
    m_dtHrArquivo = QDateTime();
    if (info.size() > kTamanhoMaximo)
        throw invalido;
    QFile f(m_nomeCompleto);
    if (!f.open(QIODevice::ReadOnly))
        throw ERURoAAC_ArqNaoEncontrado(QStringLiteral("Arquivo Auxiliar Criptografado") + kCRLF + u'"' +
                                        m_nomeCompleto + u'"' + kCRLF + QStringLiteral("não encontrado"));
    const QDateTime dataArquivo = info.lastModified();
    const QString texto = decifrar(f.read(kTamanhoMaximo)).trimmed();

    // The integrity line. A text without it (another key, another cipher,
    // a damaged file) is not taken as valid either.
    const qsizetype p = texto.lastIndexOf(QStringLiteral("CRC:"));
    bool valido = p >= 0;
    if (valido) {
        bool ok = false;
        const qlonglong lido = texto.mid(p + 4, 20).trimmed().toLongLong(&ok);
        valido = quint16(ok ? lido : -999) == kv::crc16Arc(texto.left(p).toUtf8());
    }
    kv::ArquivoIni ini;
    ini.SetTexto(texto);
    const QString sh = QStringLiteral("SH");
    const QString paf = QStringLiteral("PAF");
    TRURoECFIdentificacaoPAF &id = m_ident;
    if (valido && GravarDadosSH) {
        valido = ini.SectionExists(sh);
        if (valido) {
            TRURoECFEmpresa &e = id.Empresa;
            e.Cep = ini.ReadString(sh, QStringLiteral("Cep"), QString());
            e.Cidade = ini.ReadString(sh, QStringLiteral("Cidade"), QString());
            e.SetCNPJ(ini.ReadString(sh, QStringLiteral("CNPJ"), QString()));
            e.Contato = ini.ReadString(sh, QStringLiteral("Contato"), QString());
            e.Email = ini.ReadString(sh, QStringLiteral("Email"), QString());
            e.Endereco = ini.ReadString(sh, QStringLiteral("Endereco"), QString());
            e.SetIE(ini.ReadString(sh, QStringLiteral("IE"), QString()));
            e.SetIM(ini.ReadString(sh, QStringLiteral("IM"), QString()));
            e.RazaoSocial = ini.ReadString(sh, QStringLiteral("Nome"), QString());
            e.Telefone = ini.ReadString(sh, QStringLiteral("Telefone"), QString());
            e.Uf = ini.ReadString(sh, QStringLiteral("Uf"), QString());
        }
    }
    if (valido && GravarDadosPAF) {
        valido = ini.SectionExists(paf);
        if (valido) {
            TRURoECFInfoPaf &pf = id.Paf;
            id.NumeroLaudo = ini.ReadString(paf, QStringLiteral("NumeroLaudo"), QString());
            id.DataLaudo = QDate::fromString(ini.ReadString(paf, QStringLiteral("EmissaoLaudo"), QString()).trimmed(),
                                             QStringLiteral("dd/MM/yyyy"));
            id.NumeroCredencimento = ini.ReadString(paf, QStringLiteral("NumeroCredencimento"), QString());
            id.VersaoER = ini.ReadString(paf, QStringLiteral("VersaoER"), QString());
            pf.Nome = ini.ReadString(paf, QStringLiteral("Nome"), QString());
            pf.SetVersao(ini.ReadString(paf, QStringLiteral("Versao"), QString()));
            pf.Linguagem = ini.ReadString(paf, QStringLiteral("Linguagem"), QString());
            pf.BancoDados = ini.ReadString(paf, QStringLiteral("BancoDados"), QString());
            pf.SistemaOperacional = ini.ReadString(paf, QStringLiteral("SistemaOperacional"), QString());
            pf.PrincipalExe.SetNome(ini.ReadString(paf, QStringLiteral("NomeExe"), QString()));
            pf.PrincipalExe.SetMD5(ini.ReadString(paf, QStringLiteral("MD5Exe"), QString()));
            const auto ordinal = [&](const QString &k, int maximo) {
                const int n = ini.ReadInteger(paf, k, 0);
                return n >= 0 && n <= maximo ? n : 0;
            };
            pf.TipoFuncionamento = TRURoPAFTipoFuncionamento(ordinal(QStringLiteral("TipoFuncionamento"), 2));
            pf.TipoDesenvolvimento = TRURoPAFTipoDesenvolvimento(ordinal(QStringLiteral("TipoDesenvolvimento"), 2));
            pf.IntegracaoPAFECF = TRURoPAFTipoIntegracao(ordinal(QStringLiteral("IntegracaoPAFECF"), 3));
            pf.PerfilRequisitos = ini.ReadString(paf, QStringLiteral("PerfilRequisitos"), QString());
            pf.UFContribuinte = ini.ReadString(paf, QStringLiteral("UFContribuinte"), QString());
        }
    }
    if (valido && GravarConfigApp) {
        valido = ini.SectionExists(paf);
        if (valido)
            for (const QString &nome : TRURoECFInfoPaf::NomesConfiguracao())
                id.Paf.SetConfiguracao(nome, ini.ReadBool(paf, nome, false));
    }
    if (!valido)
        throw invalido;

    m_dtHrArquivo = dataArquivo;
    id.ArquivoLista.SetMD5(ini.ReadString(paf, QStringLiteral("MD5"), QString()));
    id.ECFsAutorizados.clear();
    for (qsizetype i = 0;; ++i) {
        const QString valor = ini.ReadString(QStringLiteral("ECFs"), chaveIndice(QStringLiteral("ECF_"), i), kFim);
        if (valor == kFim)
            break;
        TRURoAACECF e;
        e.SetAsString(valor);
        id.ECFsAutorizados.push_back(e);
    }
    Params.clear();
    for (qsizetype i = 0;; ++i) {
        const QString valor = ini.ReadString(QStringLiteral("Params"), chaveIndice(QStringLiteral("L_"), i), kFim);
        if (valor == kFim)
            break;
        Params << valor;
    }
    if (OnDepoisAbrirArquivo)
        OnDepoisAbrirArquivo(this);
}

QString TRURoAAC::TextoPlano() const
{
    const TRURoECFIdentificacaoPAF &id = m_ident;
    kv::ArquivoIni ini;
    const QString sh = QStringLiteral("SH");
    const QString paf = QStringLiteral("PAF");
    if (GravarDadosSH) {
        const TRURoECFEmpresa &e = id.Empresa;
        ini.WriteString(sh, QStringLiteral("CNPJ"), e.CNPJ());
        ini.WriteString(sh, QStringLiteral("Nome"), e.RazaoSocial);
        ini.WriteString(sh, QStringLiteral("Cep"), e.Cep);
        ini.WriteString(sh, QStringLiteral("Cidade"), e.Cidade);
        ini.WriteString(sh, QStringLiteral("Contato"), e.Contato);
        ini.WriteString(sh, QStringLiteral("Email"), e.Email);
        ini.WriteString(sh, QStringLiteral("Endereco"), e.Endereco);
        ini.WriteString(sh, QStringLiteral("IE"), e.IE());
        ini.WriteString(sh, QStringLiteral("IM"), e.IM());
        ini.WriteString(sh, QStringLiteral("Telefone"), e.Telefone);
        ini.WriteString(sh, QStringLiteral("Uf"), e.Uf);
    }
    const TRURoECFInfoPaf &pf = id.Paf;
    if (GravarDadosPAF) {
        ini.WriteString(paf, QStringLiteral("Nome"), pf.Nome);
        ini.WriteString(paf, QStringLiteral("Versao"), pf.Versao());
        ini.WriteString(paf, QStringLiteral("Linguagem"), pf.Linguagem);
        ini.WriteString(paf, QStringLiteral("BancoDados"), pf.BancoDados);
        ini.WriteString(paf, QStringLiteral("SistemaOperacional"), pf.SistemaOperacional);
        ini.WriteString(paf, QStringLiteral("NumeroLaudo"), id.NumeroLaudo);
        ini.WriteString(paf, QStringLiteral("EmissaoLaudo"),
                        id.DataLaudo.isValid() ? id.DataLaudo.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        ini.WriteString(paf, QStringLiteral("NumeroCredencimento"), id.NumeroCredencimento);
        ini.WriteString(paf, QStringLiteral("VersaoER"), id.VersaoER);
        ini.WriteString(paf, QStringLiteral("NomeExe"), pf.PrincipalExe.Nome());
        ini.WriteString(paf, QStringLiteral("MD5Exe"), pf.PrincipalExe.MD5());
        ini.WriteInteger(paf, QStringLiteral("TipoFuncionamento"), pf.TipoFuncionamento);
        ini.WriteInteger(paf, QStringLiteral("TipoDesenvolvimento"), pf.TipoDesenvolvimento);
        ini.WriteInteger(paf, QStringLiteral("IntegracaoPAFECF"), pf.IntegracaoPAFECF);
        ini.WriteString(paf, QStringLiteral("PerfilRequisitos"), pf.PerfilRequisitos);
        ini.WriteString(paf, QStringLiteral("UFContribuinte"), pf.UFContribuinte);
    }
    if (GravarConfigApp)
        for (const QString &nome : TRURoECFInfoPaf::NomesConfiguracao())
            ini.WriteBool(paf, nome, pf.Configuracao(nome));
    ini.WriteString(paf, QStringLiteral("MD5"), id.ArquivoLista.MD5());
    ini.WriteString(QStringLiteral("ECFs"), QStringLiteral("ECF_0000"), QString());
    ini.DeleteKey(QStringLiteral("ECFs"), QStringLiteral("ECF_0000"));
    for (size_t i = 0; i < id.ECFsAutorizados.size(); ++i)
        ini.WriteString(QStringLiteral("ECFs"), chaveIndice(QStringLiteral("ECF_"), qsizetype(i)),
                        id.ECFsAutorizados[i].AsString());
    ini.WriteString(QStringLiteral("Params"), QStringLiteral("L_0000"), QString());
    ini.DeleteKey(QStringLiteral("Params"), QStringLiteral("L_0000"));
    for (qsizetype i = 0; i < Params.size(); ++i)
        ini.WriteString(QStringLiteral("Params"), chaveIndice(QStringLiteral("L_"), i), Params[i]);
    if (GravarDadosSH && GravarDadosPAF) {
        const TRURoECFEmpresa &e = id.Empresa;
        const QString chk = e.RazaoSocial + e.CNPJ() + e.IE() + e.IM() + pf.Nome + pf.Versao() + pf.PrincipalExe.MD5();
        ini.WriteString(QStringLiteral("CHK"), QStringLiteral("CRC16"), QString::number(kv::crc16Arc(chk.toUtf8())));
    }
    QString texto = ini.Texto(kCRLF);
    if (!texto.endsWith(kCRLF))
        texto += kCRLF;
    return texto + QStringLiteral("CRC:") + QString::number(kv::crc16Arc(texto.toUtf8())) + kCRLF;
}

void TRURoAAC::GravarArqRegistro()
{
    log(QStringLiteral("GravarArqRegistro"));
    bool continua = true;
    if (OnAntesGravarArquivo)
        OnAntesGravarArquivo(continua);
    if (!continua) {
        log(QStringLiteral("GravarArqRegistro abortado"));
        return;
    }
    if (m_nomeArquivoAux.isEmpty())
        throw ERURoAAC_SemNomeArquivo(QStringLiteral("Nome do Arquivo não Informado em: RURoAAC.NomeArquivoAux"));
    if (GravarDadosSH && (m_ident.Empresa.RazaoSocial.isEmpty() || m_ident.Empresa.CNPJ().isEmpty()))
        throw ERURoAAC_ArquivoInvalido(QStringLiteral("SH_RazaoSocial e/ou SH_CNPJ não informados"));
    if (GravarDadosPAF && (m_ident.Paf.Nome.isEmpty() || m_ident.Paf.Versao().isEmpty()))
        throw ERURoAAC_ArquivoInvalido(QStringLiteral("PAF_Nome e/ou PAF_Versao não informados"));

    const QByteArray bytes = cifrar(TextoPlano());
    // The new content goes to a temporary file first: a failure leaves the
    // file as it was.
    const QString temporario = m_nomeCompleto + QStringLiteral(".novo");
    QFile f(temporario);
    const auto falha = [&] {
        f.remove();
        return ERURoAAC(QStringLiteral("Erro ao gravar o arquivo: ") + m_nomeCompleto);
    };
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw falha();
    if (EfetuarFlush && ::fsync(f.handle()) != 0)
        throw falha();
    f.close();
    if (CriarBAK && QFileInfo::exists(m_nomeCompleto)) {
        const QFileInfo info(m_nomeCompleto);
        const QString bak = info.dir().filePath(info.completeBaseName() + QStringLiteral(".bak"));
        QFile::remove(bak);
        if (!QFile::copy(m_nomeCompleto, bak))
            throw falha();
    }
    if (std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(m_nomeCompleto).constData()) != 0)
        throw falha();
    m_dtHrArquivo = QFileInfo(m_nomeCompleto).lastModified();
    if (OnDepoisGravarArquivo)
        OnDepoisGravarArquivo(this);
}

void TRURoAAC::VerificaReCarregarArquivo()
{
    const QFileInfo info(m_nomeCompleto);
    if (!m_dtHrArquivo.isValid() || !info.exists() || info.lastModified() != m_dtHrArquivo)
        AbrirArquivo();
}

TRURoAACECF *TRURoAAC::AchaECF(const QString &numSerie)
{
    log(QStringLiteral("AchaECF( ") + numSerie + QStringLiteral(" )"));
    VerificaReCarregarArquivo();
    const QString procurado = numSerie.trimmed();
    for (TRURoAACECF &e : m_ident.ECFsAutorizados) {
        if (e.NumSerie.trimmed() == procurado) {
            log(QStringLiteral("  Ok"));
            return &e;
        }
    }
    log(QStringLiteral("  Falha"));
    return nullptr;
}

int TRURoAAC::AchaIndiceECF(const QString &numSerie)
{
    VerificaReCarregarArquivo();
    const auto &lista = m_ident.ECFsAutorizados;
    for (size_t i = 0; i < lista.size(); ++i)
        if (lista[i].NumSerie == numSerie)
            return int(i);
    return -1;
}

int TRURoAAC::VerificarGTECF(const QString &numSerie, kv::Decimal &valorGT)
{
    log(QStringLiteral("VerificarGTECF( ") + numSerie + QStringLiteral(", ") + valorGT.format(u"0.00") +
        QStringLiteral(" )"));
    int resultado = 0;
    if (TRURoAACECF *e = AchaECF(numSerie)) {
        if (valorGT.round(2, kv::Rounding::HalfEven) != e->ValorGT()) {
            valorGT = e->ValorGT();
            resultado = -2;
            if (m_ident.Paf.RecompoeGT() && VerificarRecomporValorGT) {
                log(QStringLiteral("  OnVerificarRecomporValorGT"));
                kv::Decimal v = e->ValorGT();
                VerificarRecomporValorGT(numSerie, v);
                if (v.round(2, kv::Rounding::HalfEven) != e->ValorGT()) {
                    log(QStringLiteral("    Recompondo"));
                    AtualizarGTECF(numSerie, v);
                    resultado = 0;
                }
            }
        }
        return resultado;
    }
    resultado = -1;
    if (m_ident.Paf.RecompoeNumSerie() && VerificarRecomporNumSerie) {
        log(QStringLiteral("  OnVerificarRecomporNumSerie"));
        int cro = 0, cni = 0;
        VerificarRecomporNumSerie(numSerie, valorGT, cro, cni);
        if (cro > 0) {
            log(QStringLiteral("    Recompondo"));
            TRURoAACECF e;
            e.NumSerie = numSerie;
            e.CRO = cro;
            e.DtHrAtualizado = agora();
            e.SetValorGT(valorGT);
            e.CNI = cni;
            m_ident.ECFsAutorizados.push_back(e);
            GravarArqRegistro();
            resultado = 0;
        }
    }
    return resultado;
}

void TRURoAAC::AtualizarGTECF(const QString &numSerie, const kv::Decimal &valorGT)
{
    TRURoAACECF *e = AchaECF(numSerie);
    if (!e) {
        log(QStringLiteral("AtualizarGTECF - NumSerie: ") + numSerie + QStringLiteral(" - nao encontrado"));
        throw ERURoAAC_NumSerieNaoEncontrado(QStringLiteral("Erro ao atualivar Valor do G.T.") + kCRLF +
                                             QStringLiteral(" ECF: ") + numSerie + QStringLiteral(" não encontrado"));
    }
    const kv::Decimal novo = valorGT.round(2, kv::Rounding::HalfEven);
    if (e->ValorGT() == novo)
        return;
    log(QStringLiteral("AtualizarGTECF - NumSerie: ") + numSerie + QStringLiteral(" - De:") +
        e->ValorGT().format(u"###,###,##0.00") + QStringLiteral(" Para:") + novo.format(u"###,###,##0.00"));
    e->SetValorGT(novo);
    e->DtHrAtualizado = agora();
    auto &lista = m_ident.ECFsAutorizados;
    if (!GravarTodosECFs && lista.size() > 1) {
        const TRURoAACECF so = *e;
        lista.assign(1, so);
    }
    GravarArqRegistro();
}
