#pragma once
// What the tests of the NF-e data modules share: the session's database
// with the company's conf and partner rows, the program folder in a
// temporary folder where the program's INI file is written, an observer that
// answers as the counter's receipt screen does and records every call, and a
// clock that records its pauses instead of sleeping.

#include "dfe/nfe/issuing/ComponentesNFe.h"
#include "dfe/nfe/issuing/IObserverNFE.h"

#include "core/Mensagem.h"
#include "core/PastaPrograma.h"
#include "core/tests/ApoioSessao.h"
#include "dfe/core/RelogioDFe.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace emissaoteste {

// One list of what happened, in order, shared by the observer and the clock.
using Eventos = QStringList;

class ObservadorGravador : public IObserverNFE
{
public:
    explicit ObservadorGravador(Eventos &eventos) : m_eventos(eventos) {}

    int Mensagem(const QString &Texto, int Flags, int Codigo) override
    {
        m_eventos << QStringLiteral("Mensagem %1 %2: %3").arg(Codigo).arg(Flags).arg(Texto);
        if (Codigo == cmConfirmaGeracao)
            return 6;
        if (Codigo == cmNotasGeradas)
            return 0;
        return ::Mensagem(Texto, quint8(Flags));
    }
    void Aviso(const QString &Texto) override { m_eventos << QStringLiteral("Aviso: ") + Texto; }
    void NotaAtual(const QString &Texto) override { m_eventos << QStringLiteral("NotaAtual: ") + Texto; }
    void Status(const QString &Texto) override { m_eventos << QStringLiteral("Status: ") + Texto; }
    void ResultadoDPEC(const QString &Numero, const QString &Chave, const QString &Situacao,
                       const QString &Motivo) override
    {
        m_eventos << QStringList{QStringLiteral("ResultadoDPEC"), Numero, Chave, Situacao, Motivo}.join(u'|');
    }
    void ResultadoNota(const QString &Numero, const QString &Chave, const QString &Situacao, const QString &Motivo,
                       int CStat) override
    {
        m_eventos << QStringList{QStringLiteral("ResultadoNota"), Numero, Chave, Situacao, Motivo,
                                 QString::number(CStat)}
                         .join(u'|');
    }
    void Log(const QString &Texto) override { m_eventos << QStringLiteral("Log: ") + Texto; }
    void ResultadoNFCe(const QString &Numero, const QString &Chave, const QString &Situacao, const QString &Motivo,
                       const QString &Protocolo, const QString &Data, const QString &Retorno) override
    {
        m_eventos << QStringList{QStringLiteral("ResultadoNFCe"), Numero, Chave, Situacao, Motivo, Protocolo, Data,
                                 Retorno}
                         .join(u'|');
    }

private:
    Eventos &m_eventos;
};

class RelogioGravador : public kv::RelogioDFe
{
public:
    explicit RelogioGravador(Eventos &eventos) : m_eventos(eventos) {}
    QDateTime agora() override { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)); }
    void esperar(int milissegundos) override
    {
        m_eventos << QStringLiteral("espera %1 ms").arg(milissegundos) + (detalhe ? detalhe() : QString());
    }

    // Added to each recorded pause: what the test wants to see at that
    // moment.
    std::function<QString()> detalhe;

private:
    Eventos &m_eventos;
};

// Company 10 with its conf row and partner row; the program folder a
// temporary one, without INI file until a test writes it.
class EmissaoTest : public kv::test::SessaoTest
{
protected:
    EmissaoTest()
    {
        kv::DefinePastaPrograma(m_programa.path());
        tdb.exec("insert into par (parcod, pardes, parwww, paremail) "
                 "values (10, 'Empresa', 'www.empresa.com.br', 'nfe@empresa.com.br')");
        tdb.exec(QStringLiteral("insert into conf (confempparcod, conf_nfe_uf, conf_cert_num_serie, conf_dir_arq_xml, "
                                "conf_dir_arq_pdf, conf_arq_logo, conf_email_text, conf_email_smtp) values (10, 'RJ', "
                                "'0A1B2C3D', '%1', '%2', '/srv/logo.png', 'Segue a nota.', 'smtp.empresa.com.br')")
                     .arg(pastaXml(), pastaPdf()));
    }
    ~EmissaoTest() override { kv::DefinePastaPrograma(QString()); }

    void gravaIni(const QString &conteudo)
    {
        QFile f(kv::nfe::ArquivoIniPrograma());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo.toUtf8());
    }

    QString pastaPrograma() const { return m_programa.path() + QLatin1Char('/'); }
    QString pastaXml() const { return m_programa.path() + QStringLiteral("/xml/"); }
    QString pastaPdf() const { return m_programa.path() + QStringLiteral("/pdf/"); }

private:
    QTemporaryDir m_programa;
};

} // namespace emissaoteste
