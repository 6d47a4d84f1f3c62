// Generation of the counter notes: build, generate, sign and validate, then
// keep the keys in table nfe and a copy of every XML in the automatic
// folders of the installation.

#include "dfe/nfe/issuing/TDMNFe.h"

#include "dfe/nfe/issuing/IObserverNFE.h"
#include "dfe/nfe/issuing/RotinasNFe.h"

#include "core/PastasAutomaticas.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantList>

namespace {

// Reads one column of the company's conf row, chosen by CodigoEmpresa. The column name is pasted
// into the SQL text, so only the literal names written in this file reach it.
QString ValorConf(const char *coluna)
{
    return RetornaValor(QStringLiteral("select %1 from conf where confempparcod =:0").arg(QLatin1String(coluna)),
                        CodigoEmpresa)
        .toString();
}

// An empty setting counts as missing, so a folder left unset in conf is reported the same way as
// one that is not on disk.
bool PastaExiste(const QString &pasta)
{
    return !pasta.isEmpty() && QFileInfo(pasta).isDir();
}

void Aviso(const QString &texto)
{
    Mensagem(texto, 4);
}

} // namespace

bool TDMNFe::GerarNFe(TDataSet *Query, int Emissao, const QString &Justificativa, const QDateTime &DataContingencia,
                      bool MostraSQL)
{
    // ValidaSelecao has already refused an empty selection, a bad state registration, an unknown
    // emission kind and a short contingency justification, so MontaNotas below always has marked
    // notes to build.
    if (!ValidaSelecao(Query, Emissao, Justificativa))
        return false;
    const QString pastaXml = ValorConf("conf_dir_arq_xml");
    // The XML folder is checked before the user is asked to confirm, so nothing is built when it
    // is missing.
    if (!PastaExiste(pastaXml)) {
        m_observador->Mensagem(QStringLiteral("O diretório: ") + pastaXml + QStringLiteral(" não existe."), 8,
                               cmPastaInexistente);
        return false;
    }
    // Only the reply 6 goes on; any other reply stops before anything is built.
    if (m_observador->Mensagem(QStringLiteral("Tem certeza que deseja gerar a(s) NFe(s)?"), 16, cmConfirmaGeracao) !=
        6)
        return false;

    // These steps run in this order on one collection: MontaNotas clears and refills it, the
    // library generates, signs and validates each note, and GravaChaves then reads each note's
    // resulting Id by its index.
    MontaNotas(Query, Emissao, MostraSQL, DataContingencia, Justificativa);
    TNotasFiscais &notas = RURoNFe1.NotasFiscais();
    notas.GerarNFe();
    notas.Assinar();
    notas.Validar();
    GravaChaves(Query, Emissao);
    m_observador->Mensagem(QStringLiteral("\r\nNúmero de NFs geradas: ") + QString::number(notas.Count()), 8,
                           cmNotasGeradas);
    return true;
}

void TDMNFe::GravaChaves(TDataSet *Query, int Emissao)
{
    QString colunas = QStringLiteral("nfechave=:0,nfe_xml_id=:1");
    // Emissao 3 and 4 store the key in their own column pair, so a contingency key does not
    // overwrite the normal one. Any other kind writes nfechave and nfe_xml_id.
    if (Emissao == 3)
        colunas = QStringLiteral("nfechave_dpec=:0,nfe_xml_id_dpec=:1");
    else if (Emissao == 4)
        colunas = QStringLiteral("nfechave_fsda=:0,nfe_xml_id_fsda=:1");
    // The note's own invoice, known from the build: the recipient's tax
    // number in the note is the homologation one there, and would find none.
    const QString atualizaChave = QStringLiteral("update nfe set ") + colunas + QStringLiteral("\nwhere nfenfcod = :2");

    const QString instalacao = ValorConf("confdirinst");
    // Every early return here comes before the loop, so when the installation folders cannot be
    // used, no note's key reaches table nfe.
    if (!PastaExiste(instalacao)) {
        Aviso(QStringLiteral("O diretório ") + instalacao + QStringLiteral(" não está acessível."));
        return;
    }
    const QString automatico = QDir(instalacao).filePath(QStringLiteral("XML_AUTOMATICO"));
    if (!GarantePasta(automatico)) {
        Aviso(QStringLiteral("O diretório '") + automatico + QStringLiteral("'  não pôde ser criado."));
        return;
    }
    // The copies go under XML_AUTOMATICO, then the company code, then the year, then the month.
    const QString empresa = QDir(automatico).filePath(QString::number(CodigoEmpresa));
    if (!GarantePasta(empresa)) {
        Aviso(QStringLiteral("O diretório '") + empresa + QStringLiteral("'  não pôde ser criado."));
        return;
    }

    const bool gravaXmlBanco = ValorConf("conf_grava_xml_bd") == QLatin1String("S");
    const QString pastaXml = ValorConf("conf_dir_arq_xml");
    TNotasFiscais &notas = RURoNFe1.NotasFiscais();
    for (int i = 0; i < notas.Count(); ++i) {
        NotaFiscal &nota = notas[i];
        const TNFe &n = nota.NFe();
        const QString id = n.infNFe.Id;
        const QDate emissao = n.ide.dhEmi.date();
        // The year is written with at least four digits, zero padded, so the year folders sort in
        // order.
        const QString pastaAno = QDir(empresa).filePath(QStringLiteral("%1").arg(emissao.year(), 4, 10, QLatin1Char('0')));
        const QString mes = NomeMesPasta(emissao.month());
        // A failed month folder only skips the file copy; the key is still stored further down.
        if (CriaPastasMes(pastaAno, mes))
            nota.GravarXML(id + QStringLiteral("-nfe.xml"), QDir(pastaAno).filePath(mes));

        // Shown in the caller's list; its cached rows are never applied.
        const QString nfnum = QString::number(n.ide.nNF) + QLatin1Char('-') + QString::number(n.ide.serie);
        if (Query->Locate(QStringLiteral("nfnum"), nfnum)) {
            Query->Edit();
            Query->FieldByName(QStringLiteral("nfe_xml_id"))->SetAsString(id);
            Query->FieldByName(QStringLiteral("nfechave"))->SetAsString(id);
            Query->Post();
        }

        // NfcodDaNota(i) matches note i because IniciaNota adds the note and pushes its nfcod
        // together. An index with no code gives 0, which matches no invoice in the update and
        // skips the database copy below.
        const int nfcod = NfcodDaNota(i);
        // The same Id fills both the key column and the xml id column.
        ExecutaSQL(atualizaChave, QVariantList{id, id, nfcod});

        // This is the file in the configured XML folder, named from the Id after
        // RetiraPrefixoChave. The database copy is made only when that file already exists.
        const QString arquivo = QDir(pastaXml).filePath(RetiraPrefixoChave(id) + QStringLiteral("-nfe.xml"));
        if (!gravaXmlBanco || nfcod <= 0 || !PastaExiste(pastaXml) || !QFileInfo::exists(arquivo))
            continue;
        // The XML is a copy of what the files hold: a failed write is
        // undone and the keys stay stored.
        try {
            TControleTransacao::IniciarTransacao(this);
            ExecutaSQL(QStringLiteral("update nf set nfe_texto_xml = :0 where nfcod = :1 and nfempparcod = :2"),
                       QVariantList{nota.XMLOriginal, nfcod, CodigoEmpresa});
            TControleTransacao::ConfirmarTransacao(this);
        } catch (const Exception &) {
            TControleTransacao::DesfazerTransacao(this);
        }
    }
}

bool TDMNFe::CriaPastasMes(const QString &Pasta, const QString &Mes)
{
    // The year folder is made first and the month folder inside it second. If either step fails,
    // the user is warned and the caller skips the file.
    if (GarantePasta(Pasta) && GarantePasta(QDir(Pasta).filePath(Mes)))
        return true;
    Aviso(QStringLiteral("Problema ao salvar arquivo nos diretórios automaticos! Contate o suporte técnico.\r\n") +
          QStringLiteral("Não foi possível criar o diretório ") + QDir(Pasta).filePath(Mes));
    return false;
}
