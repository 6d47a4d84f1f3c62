#pragma once
// The settings of the CT-e component: the fiscal-document configuration with
// the CT-e general part (model and layout) and the CT-e file part (save
// switches, the folders of documents, number voidings and events, the city
// list). Copying a configuration copies only the base settings.

#include "dfe/core/TConfiguracoes.h"
#include "dfe/cte/ConversaoCTe.h"

#include <QDateTime>
#include <QString>

namespace cte {

class TGeralConfCTe : public TGeralConf
{
public:
    explicit TGeralConfCTe(TConfiguracoes *AOwner);

    TModeloCTe ModeloDF() const { return m_modeloDF; }
    // Keeps ModeloDFCodigo in step (57, 64, 67; 57 for the simplified CT-e).
    void SetModeloDF(TModeloCTe valor);
    int ModeloDFCodigo() const { return m_modeloDFCodigo; }
    TVersaoCTe VersaoDF() const { return m_versaoDF; }
    void SetVersaoDF(TVersaoCTe valor) { m_versaoDF = valor; }

    void GravarIni(kv::ArquivoIni &ini) const override;
    void LerIni(const kv::ArquivoIni &ini) override;

private:
    TModeloCTe m_modeloDF = moCTe;
    int m_modeloDFCodigo = 57;
    TVersaoCTe m_versaoDF = ve400;
};

class TArquivosConfCTe : public TArquivosConf
{
public:
    explicit TArquivosConfCTe(TConfiguracoes *AOwner);

    bool EmissaoPathCTe = false;
    bool SalvarEvento = false;
    bool SalvarApenasCTeProcessados = false;
    bool NormatizarMunicipios = false;
    QString PathCTe;
    QString PathInu;
    QString PathEvento;
    QString PathArquivoMunicipios;

    // "CTe" for 57, "GTVe" for 64, "CTeOS" for 67; model 0 takes the owning
    // component's model name.
    QString PastaCTe(const QDateTime &Data, const QString &CNPJ, const QString &IE, int Modelo);
    QString PastaInutilizacao(const QString &CNPJ, const QString &IE, const QDateTime &Data);
    // With AdicionarLiteral on, a sub-folder named after the event type; the
    // folder is created.
    QString PastaEvento(TdfTpEvento TipoEvento, const QString &CNPJ, const QString &IE, const QDateTime &Data);

    void GravarIni(kv::ArquivoIni &ini) override;
    void LerIni(const kv::ArquivoIni &ini) override;
};

class TConfiguracoesCTe : public TConfiguracoes
{
public:
    explicit TConfiguracoesCTe(TRURoComponent *AOwner = nullptr);

    TGeralConfCTe *GetGeral();
    TArquivosConfCTe *GetArquivos();

protected:
    TGeralConf *CriarGeralConf() override;
    TArquivosConf *CriarArquivosConf() override;
};

} // namespace cte
